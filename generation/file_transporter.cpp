#include "generation/file_transporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/misc.h"
#include "platform/coop.h"
#include "platform/file_stamp.h"

namespace {
// Temporary names are counted across all transporters, so that no two files of
// one program run share a name in a hot folder.
int32_t nextTempNameIndex = 1;

bool pathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString existingFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

double secondsOf(const QDateTime& time) { return time.toMSecsSinceEpoch() / 1000.0; }
} // namespace

// ---------------------------------------------------------------------------
// zvFile

zvFile::zvFile(const QString& path) : sourceFile(path + QStringLiteral(".eps")) {
    const QFileInfo info(sourceFile);
    if (info.isFile()) {
        state = Queued;
        startPath = info.absolutePath();
        name = info.fileName();
    }
}

// ---------------------------------------------------------------------------
// zvFileTransporter

zvFileTransporter::zvFileTransporter(int32_t convertMode, bool deleteOriginal,
                                     const QString& inFolderPath, const QString& outFolderPath,
                                     const QString& exportExtension, int32_t transporterindex,
                                     bool removeExtension, QObject* parent)
    : QObject(parent), convertMode(convertMode), deleteOriginal(deleteOriginal),
      exportExtension(exportExtension), removeExtension(removeExtension),
      transporterindex(transporterindex), m_clock([] { return QDateTime::currentDateTime(); }) {
    if (!this->exportExtension.isEmpty() && !this->exportExtension.startsWith(QLatin1Char('.')))
        this->exportExtension.prepend(QLatin1Char('.'));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &zvFileTransporter::tick);

    inFolder = existingFolder(inFolderPath);
    if (inFolder.isEmpty()) {
        Error = NoInFolder;
        return;
    }
    outFolder = existingFolder(outFolderPath);
    if (outFolder.isEmpty()) Error = NoOutFolder;
}

QString zvFileTransporter::getTempName() {
    const QString name = QStringLiteral("tmp-") + misc::stringValue(transporterindex) +
                         QLatin1Char('-') + m_clock().toString(QStringLiteral("MMddHHmm")) +
                         QLatin1Char('-') +
                         QString::number(nextTempNameIndex).rightJustified(5, QLatin1Char('0')) +
                         exportExtension;
    ++nextTempNameIndex;
    return name;
}

bool zvFileTransporter::nameIsFree(const QString& name, const QString& startPath) const {
    for (const QString& folder : {startPath, inFolder, outFolder})
        if (!folder.isEmpty() && pathTaken(QDir(folder).filePath(name))) return false;
    return true;
}

void zvFileTransporter::appendFile(const std::shared_ptr<zvFile>& file) {
    QString name = getTempName();
    while (!nameIsFree(name, file->startPath)) name = getTempName();
    file->tempName = name;
    inFIles.append(file);
}

void zvFileTransporter::run() {
    for (qsizetype i = 0; i < inFIles.size(); ++i) {
        zvFile& file = *inFIles[i];
        if (file.state == zvFile::Queued) {
            const QString tempPath = QDir(file.startPath).filePath(file.tempName);
            if (inFolder.isEmpty()) {
                // Without an in-folder nothing could be sent: the EPS file keeps its name.
                file.state = zvFile::Failed;
            } else if (!QFile::rename(file.sourceFile, tempPath)) {
                file.state = zvFile::Failed;
            } else if (!QFile::copy(tempPath, QDir(inFolder).filePath(file.tempName))) {
                fail(file);
            } else {
                file.state = zvFile::InHotFolder;
            }
        }
        coopYield();
    }
    m_timer.start();
}

void zvFileTransporter::stop() { m_timer.stop(); }

bool zvFileTransporter::filesInFlight() const {
    for (const auto& file : inFIles)
        if (file->state == zvFile::InHotFolder || file->state == zvFile::Stable) return true;
    return false;
}

void zvFileTransporter::tick() {
    // A tick that is still busy (a slow disk) is not entered a second time.
    if (m_ticking) return;
    m_ticking = true;
    const QDateTime now = m_clock();
    for (int i = static_cast<int>(inFIles.size()) - 1; i >= 0; --i) {
        zvFile& file = *inFIles[i];
        if (file.state == zvFile::Stable) {
            if (!fetch(i)) break;
        } else if (file.state == zvFile::InHotFolder) {
            watch(file, now);
        }
    }
    // Nothing left to wait for: the timer rests until the next run.
    if (!filesInFlight()) m_timer.stop();
    m_ticking = false;
}

void zvFileTransporter::watch(zvFile& file, const QDateTime& now) {
    if (outFolder.isEmpty()) return;
    // Polled for every file once a second: one plain look at the output.
    const FileStamp output = fileStamp(outFolder + QLatin1Char('/') + file.tempName);
    if (file.fileModificationDateSeconds == 0) {
        file.setFileModificationDate(secondsOf(now));
        file.setFIleSize(output.isFile ? output.size : 0);
        return;
    }
    // An output that is not there, or still empty, is never taken as finished.
    if (!output.isFile) return;
    const double modified = output.modifiedMsecs / 1000.0;
    if (modified != file.fileModificationDateSeconds) {
        file.setFileModificationDate(modified);
    } else if (output.size != file.fileSize) {
        file.setFIleSize(output.size);
    } else if (output.size > 0) {
        file.state = zvFile::Stable;
    }
}

QString zvFileTransporter::finalName(const QString& epsName) const {
    QString result = epsName;
    result.replace(QStringLiteral(".eps"), exportExtension);
    if (removeExtension && !exportExtension.isEmpty()) result.remove(exportExtension);
    return result;
}

void zvFileTransporter::fail(zvFile& file) {
    file.state = zvFile::Failed;
    const QString tempPath = QDir(file.startPath).filePath(file.tempName);
    if (QFileInfo::exists(tempPath) && !pathTaken(file.sourceFile))
        QFile::rename(tempPath, file.sourceFile);
}

bool zvFileTransporter::fetch(int index) {
    zvFile& file = *inFIles[index];
    const QString output = QDir(outFolder).filePath(file.tempName);
    if (!QFileInfo(output).isFile()) {
        // The output went away after it was seen: watch for it again.
        file.state = zvFile::InHotFolder;
        file.setFileModificationDate(0);
        file.setFIleSize(0);
        return true;
    }
    if (!QFileInfo(file.startPath).isDir()) {
        file.state = zvFile::Failed;
        return false;
    }
    const QDir start(file.startPath);
    const QString name = finalName(file.name);
    if (name.isEmpty()) {
        fail(file);
        return false;
    }

    // The output is first copied beside the EPS file under a name of its own and
    // checked; only then does it take the EPS file's place.
    QString partial = start.filePath(QLatin1Char('.') + file.tempName + QStringLiteral(".part"));
    for (int n = 1; pathTaken(partial); ++n)
        partial = start.filePath(QStringLiteral(".%1.part%2").arg(file.tempName).arg(n));
    const QString target = start.filePath(name);
    const bool copied = QFile::copy(output, partial) &&
                        QFileInfo(partial).size() == QFileInfo(output).size();
    if (copied && pathTaken(target)) QFile::remove(target); // an older result
    if (!copied || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        fail(file);
        return false;
    }
    QFile::remove(start.filePath(file.tempName));
    QFile::remove(output);
    inFIles.removeAt(index);
    return true;
}
