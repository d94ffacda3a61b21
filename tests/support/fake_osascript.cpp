/*
 * Writes a sh script named osascript into the temporary folder, owner-only and executable, and
 * answers its path, or an empty string if it cannot be written. waitingProgram and its helpers
 * signal through files in that folder: runs gets one line per run, started is touched, and go
 * releases the wait.
 */
#include "fake_osascript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FakeOsascript::program(const QByteArray& body) {
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("osascript"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString FakeOsascript::waitingProgram() {
    // It checks for go every 0.01 s up to 6000 times, about 60 s, and otherwise answers "gave up".
    return program(
        QStringLiteral("cat >/dev/null\n"
                       "echo run >>'%1/runs'\n"
                       "touch '%1/started'\n"
                       "i=0\n"
                       "while [ ! -e '%1/go' ] && [ $i -lt 6000 ]; do\n"
                       "  sleep 0.01; i=$((i+1))\n"
                       "done\n"
                       "if [ -e '%1/go' ]; then printf '\"OK\"\\n'; else echo gave up; fi\n")
            .arg(m_dir.path())
            .toUtf8());
}

bool FakeOsascript::started() const {
    return QFileInfo::exists(m_dir.path() + "/started");
}

void FakeOsascript::letGo() {
    QFile(m_dir.path() + "/go").open(QIODevice::WriteOnly);
}

int FakeOsascript::runs() const {
    QFile file(m_dir.path() + "/runs");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // Each run appends one line, so counting newlines counts the runs.
    return static_cast<int>(file.readAll().count('\n'));
}
