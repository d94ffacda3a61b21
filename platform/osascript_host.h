#pragma once

#include "platform/script_host.h"

// The script host of macOS: osascript as a process with an argument list, the
// script on its standard input, the result in AppleScript notation ("-s s").
// Inside the run's worker the worker waits, the event loop going on, until the
// script ends; elsewhere the caller is held until then.
class OsaScriptHost : public scripthost::ScriptHost {
public:
    explicit OsaScriptHost(const QString& program = QStringLiteral("/usr/bin/osascript"));

    QString run(const QByteArray& script) override;

private:
    QString m_program;
};
