#pragma once

#include <QByteArray>
#include <QString>

// The script component: compiles and runs one AppleScript text to its end on the
// calling thread and answers the value of its last statement in AppleScript
// notation (a text between double quotes, "OK" as the four characters "OK"
// with its quotes); a script whose last statement gives no value answers the
// empty text.
//
// A script that does not compile, or stops at an error outside a try block,
// answers its error as "<kind> error: <message> (<number>)". That is never the
// empty text, so no caller can take a failed script for one that ran to its end.
namespace scripthost {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // script: the program's text in Mac Roman, lines separated by carriage returns.
    virtual QString run(const QByteArray& script) = 0;
};

// The host every script runs through: the installed one, else the platform's
// own (osascript on macOS, the layout-application stand-in elsewhere).
ScriptHost& current();

// Installs a host for every later script; nullptr restores the platform's own.
// Answers the host that was installed before (nullptr for the platform's own).
ScriptHost* install(ScriptHost* host);

// The answer of a script that failed, in the form described above.
QString failedScript(const QString& kind, const QString& message, int number);

} // namespace scripthost
