#include "platform/osascript_host.h"

#include <QProcess>

#include "platform/coop.h"
#include "platform/mac_roman.h"

namespace {
// A process still running when the host returns (the worker is being unwound)
// is ended with it.
struct EndProcess {
    QProcess& process;
    ~EndProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(-1);
    }
};

// Inside the worker the script's end is awaited with the worker suspended, so
// that the window and its timers go on; elsewhere the caller is held until the
// script has ended.
void waitForEnd(QProcess& process) {
    if (coop::onWorkerStack()) {
        // A script once sent runs to its end: a cancel takes effect at the next
        // yield after it.
        const coop::CancelShield shield;
        QObject::connect(&process, &QProcess::finished, [] { coop::wakeWorker(); });
        QObject::connect(&process, &QProcess::errorOccurred, [] { coop::wakeWorker(); });
        while (process.state() != QProcess::NotRunning && coop::suspendWorker()) {
        }
    }
    if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
}
} // namespace

OsaScriptHost::OsaScriptHost(const QString& program) : m_program(program) {}

QString OsaScriptHost::run(const QByteArray& script) {
    // Inside the worker, a cancel asked for takes effect before the next script.
    coopYield();
    QProcess process;
    const EndProcess end{process};
    process.setProgram(m_program);
    // "-s s": values in recompilable source form, so that texts keep their quotes;
    // "-": the script comes on standard input. osascript reads UTF-8, which holds
    // every character of the Mac Roman text unchanged.
    process.setArguments({QStringLiteral("-s"), QStringLiteral("s"), QStringLiteral("-")});
    process.start();
    if (process.waitForStarted(-1)) {
        process.write(macroman::toUnicode(script).toUtf8());
        process.closeWriteChannel();
        waitForEnd(process);
    }

    if (process.error() == QProcess::FailedToStart)
        return scripthost::failedScript(QStringLiteral("execution"),
                                        QStringLiteral("osascript could not be started"), -1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return message.isEmpty() ? scripthost::failedScript(QStringLiteral("execution"),
                                                            QStringLiteral("osascript failed"), -1)
                                 : message;
    }
    QString result = QString::fromUtf8(process.readAllStandardOutput());
    if (result.endsWith(QLatin1Char('\n'))) result.chop(1);
    return result;
}
