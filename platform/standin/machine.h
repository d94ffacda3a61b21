#pragma once

// The machine that runs a compiled script, and the state of the applications
// that it works on from script to script.

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "platform/layout_standin.h"
#include "platform/standin/compiler.h"
#include "platform/standin/line_reading.h"
#include "platform/standin/syntax.h"

namespace standin {

// The place of an application's state: the Finder, QuarkXPress, InDesign.
inline int applicationIndex(unsigned dictionary) {
    return dictionary == quark ? 1 : dictionary == indesign ? 2 : 0;
}

struct Value {
    enum class Kind { none, text, number, document, box } kind = Kind::none;
    // What of a text box a reference names: the box itself, its story (the
    // text), or its text wrap preferences.
    enum class Part { box, story, wrap };
    QString text;
    double number = 0;
    // The application as the script named it, and the place of its state.
    QString application;
    int applicationIndex = 0;
    int documentId = 0;
    int boxId = 0;
    Part part = Part::box;
};

inline Value textValue(const QString& text) {
    Value value;
    value.kind = Value::Kind::text;
    value.text = text;
    return value;
}

// Sets the error and answers false.
inline bool fail(ScriptError* error, int number, const QString& message) {
    *error = {number, message};
    return false;
}

} // namespace standin

struct LayoutStandIn::State {
    struct Application {
        // The front document first.
        QList<StandInDocument> documents;
        int made = 0;
    };
    // The Finder, QuarkXPress and InDesign.
    std::array<Application, 3> applications;
    QString epsPageRange;
    int lastDocumentId = 0;
    int lastTextBoxId = 0;
    standin::LineCache lines;
};

namespace standin {

class Machine {
public:
    Machine(LayoutStandIn::State& state, const std::vector<Node>& nodes)
        : m_state(state), m_nodes(nodes) {}

    // Runs the nodes from begin to end; answers false at an error that no try
    // block caught.
    bool run(qsizetype begin, qsizetype end, ScriptError* error);
    const Value& result() const { return m_result; }
    QString render(const Value& value) const;

    bool evaluate(const Expression& expression, Value* value, ScriptError* error);
    bool evaluateText(const Expression& expression, QString* text, ScriptError* error);
    bool evaluateNumber(const Expression& expression, double* number, ScriptError* error);
    bool asText(const Value& value, QString* text, ScriptError* error) const;

    QString application() const { return m_application; }
    LayoutStandIn::State::Application& applicationState() {
        return m_state.applications[m_applicationIndex];
    }
    // The document of the enclosing "tell document N".
    StandInDocument* target(ScriptError* error) { return documentAt(m_documentIndex, error); }
    StandInDocument* documentAt(int index, ScriptError* error);
    // name: a variable as the script wrote it; key: the same in lower case.
    StandInDocument* documentOfVariable(const QString& name, const QString& key,
                                        ScriptError* error);
    StandInDocument& makeDocument(double width, double height);
    Value referenceTo(const StandInDocument& document) const;
    LayoutStandIn::State& state() { return m_state; }

    // key: the variable in lower case.
    void assign(const QString& key, const Value& value) { m_variables.insert(key, value); }
    QString& textItemDelimiters() { return m_delimiters; }
    // A new text box on top of the document's others.
    StandInTextBox& makeTextBox(StandInDocument& document);
    Value referenceTo(const StandInDocument& document, const StandInTextBox& box,
                      Value::Part part) const;
    // The box that a variable names as the part, and the document it lies in.
    StandInTextBox* boxOfVariable(const QString& name, const QString& key, Value::Part part,
                                  StandInDocument** document, ScriptError* error);

private:
    bool runNode(qsizetype at, ScriptError* error);
    // The blocks of a script nest by recursion: the work of a single line stays
    // out of their frames.
    Q_NEVER_INLINE bool runStatement(const LineReading& line, ScriptError* error);
    Q_NEVER_INLINE bool fileExists(const Expression& expression, bool* exists, ScriptError* error);
    bool evaluateTerm(const Term& term, Value* value, ScriptError* error);
    // The value of a variable, or null after an error.
    const Value* variable(const QString& name, const QString& key, ScriptError* error) const;

    LayoutStandIn::State& m_state;
    const std::vector<Node>& m_nodes;
    QHash<QString, Value> m_variables;
    QString m_application;
    int m_applicationIndex = 0;
    QString m_delimiters;
    int m_documentIndex = 0;
    bool m_returned = false;
    Value m_result;
};

// What a script's path names: an item that is there, or a new one to be made
// in a folder that is there.
enum class PathOf { existingItem, newItem };

// The absolute path of this platform that a script's path names, as it stands
// on disk: the Mac's file system takes a name in composed and in decomposed
// form for one and the same, and the scripts carry every name composed. Of a
// new item only its folders are looked up; its own name is kept as given.
bool filePath(Machine& machine, const Expression& expression, QString* path, ScriptError* error,
              PathOf item = PathOf::existingItem);

} // namespace standin
