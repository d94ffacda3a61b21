#pragma once

#include "platform/script_host.h"

// The script host of macOS: osascript as a process with an argument list, the
// script on its standard input, the result in AppleScript notation ("-s s").
// The caller's thread waits with its event loop alive until the script ends.
class OsaScriptHost : public scripthost::ScriptHost {
public:
    explicit OsaScriptHost(const QString& program = QStringLiteral("/usr/bin/osascript"));

    QString run(const QByteArray& script) override;

private:
    QString m_program;
};
