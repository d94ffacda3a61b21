#include "platform/osascript_host.h"

#include <QEventLoop>
#include <QProcess>

#include "platform/mac_roman.h"

OsaScriptHost::OsaScriptHost(const QString& program) : m_program(program) {}

QString OsaScriptHost::run(const QByteArray& script) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.setProgram(m_program);
    // "-s s": values in recompilable source form, so that texts keep their quotes;
    // "-": the script comes on standard input. osascript reads UTF-8, which holds
    // every character of the Mac Roman text unchanged.
    process.setArguments({QStringLiteral("-s"), QStringLiteral("s"), QStringLiteral("-")});
    process.start();
    if (process.waitForStarted(-1)) {
        process.write(macroman::toUnicode(script).toUtf8());
        process.closeWriteChannel();
        if (process.state() != QProcess::NotRunning) loop.exec();
    }
    if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);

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
