/*
 * ScopedScriptHost installs a host and puts the previous one back when it goes. FakeScriptHost
 * records each script and answers the front of its queue, or the default answer once the queue is
 * empty.
 */
#include "fake_script_host.h"

#include "platform/mac_roman.h"

ScopedScriptHost::ScopedScriptHost(scripthost::ScriptHost* host)
    : m_previous(scripthost::install(host)) {}

ScopedScriptHost::~ScopedScriptHost() {
    scripthost::install(m_previous);
}

FakeScriptHost::FakeScriptHost() = default;

QString FakeScriptHost::run(const QByteArray& script) {
    m_scripts.append(script);
    if (m_answers.empty()) return m_defaultAnswer;
    const QString next = m_answers.front();
    m_answers.pop_front();
    return next;
}

QStringList FakeScriptHost::lines(qsizetype index) const {
    // An index out of range, including -1 from lastLines when no script has run, gives an empty
    // list.
    if (index < 0 || index >= m_scripts.size()) return {};
    return macroman::toUnicode(m_scripts.at(index)).split(QLatin1Char('\r'));
}
