// The front of the layout-application stand-in: a script's lines compiled,
// then run by the machine over the applications' state. The script syntax, the
// machine and the commands are in platform/standin/.
#include "platform/layout_standin.h"

#include <vector>

#include "platform/standin/compiler.h"
#include "platform/standin/machine.h"
#include "platform/standin/syntax.h"

LayoutStandIn::LayoutStandIn() : m_state(std::make_unique<State>()) {}

LayoutStandIn::~LayoutStandIn() = default;

QString LayoutStandIn::run(const QByteArray& script) {
    std::vector<QByteArrayView> lines;
    if (!standin::codeLines(script, &lines))
        return scripthost::failedScript(QStringLiteral("syntax"),
                                        QStringLiteral("Expected \"\"\" but found end of script."),
                                        -2741);
    std::vector<standin::Node> nodes;
    nodes.reserve(lines.size());
    m_state->lines.startScript();
    standin::ScriptError error;
    if (!standin::compile(lines, m_state->lines, &nodes, &error))
        return scripthost::failedScript(QStringLiteral("syntax"), error.message, error.number);
    standin::Machine machine(*m_state, nodes);
    if (!machine.run(0, qsizetype(nodes.size()), &error))
        return scripthost::failedScript(QStringLiteral("execution"), error.message, error.number);
    return machine.render(machine.result());
}

QList<StandInDocument> LayoutStandIn::documents(const QString& application) const {
    const unsigned dictionary = standin::dictionaryOf(application);
    if (!dictionary) return {};
    return m_state->applications[standin::applicationIndex(dictionary)].documents;
}
