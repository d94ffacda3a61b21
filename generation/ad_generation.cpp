// The run of one ad set: one ad per height and width, made through the set's
// page editor.
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "generation/ad.h"
#include "generation/ad_set_check.h"
#include "generation/page_editor.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/dialogs.h"
#include "model/file_kind_text.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"

namespace {
const QString kDocumentMade = QStringLiteral("\"OK\"");
const QString kNoTemplate = QStringLiteral("\"No template found\"");
const QString kOpenFailed = QStringLiteral("\"OpenFailed\"");

using adsetcheck::madeName;

// Besides the first failure, a message lists at most this many more names
// that something other than a file has taken; a last line counts the rest.
constexpr qsizetype kNamesTakenTold = 10;

// The width as a plain number with a point, as the layout applications read it.
QString widthText(double width) {
    return QLocale::c().toString(width, 'g', QLocale::FloatingPointShortest);
}

// Why no file of the ad can be at path: something that is not a regular file
// has the name (a link, a folder, a pipe), which the program neither writes
// through nor opens. Empty where the name is free or a file's.
QString nameTaken(const QString& path) {
    const plainfiles::Kind kind = plainfiles::kindOf(path);
    if (kind == plainfiles::Kind::missing || kind == plainfiles::Kind::regular) return QString();
    return lang::kDIALOG_RUN_NAME_TAKEN().arg(path, filekinds::text(kind));
}
} // namespace

std::shared_ptr<zvFileTransporter> zvAdObjectSet::generateAds(int32_t index) {
    FileTransporter =
        std::make_shared<zvFileTransporter>(converter, false, proscriptInFolder, proscriptOutFolder,
                                            converterFileEnding, index, removeFileEnding);
    runRefused = !adsetcheck::checkBeforeRun(*this);
    if (runRefused) return FileTransporter;
    const qint64 ads =
        std::max<qint64>(0, qint64(maxHeight) - minHeight + 1) * qint64(adWidths.size());
    if (converter > 0) FileTransporter->reserve(ads);
    qint64 notMade = 0;
    QString firstFailure;
    QStringList namesTaken;
    qint64 namesNotTold = 0;
    for (int32_t height = minHeight; height <= maxHeight; ++height) {
        for (int32_t w = 0; w < adWidths.size(); ++w) {
            QString failure;
            const AdOutcome outcome = generateAd(w, height, failure);
            if (outcome == AdOutcome::NoTemplate) {
                // Every ad would meet the same template: told once, with its path,
                // and the set ends here.
                QString told = lang::kDIALOG_ERROR_NO_PATH_TO_TEMPLATE();
                if (!templatePath.isEmpty()) told += QLatin1Char('\n') + templatePath;
                dialogs::DisplayDialog(QString(), told);
                return FileTransporter;
            }
            if (outcome != AdOutcome::Made && ++notMade == 1) {
                firstFailure = failure;
            } else if (outcome == AdOutcome::NameTaken && failure != firstFailure &&
                       !namesTaken.contains(failure)) {
                // Each such name is told, or counted: only the user can move it away.
                if (namesTaken.size() < kNamesTakenTold)
                    namesTaken << failure;
                else
                    ++namesNotTold;
            }
            coopYield();
        }
        coopYield();
        if (height == INT32_MAX) break;
    }
    if (notMade > 0) {
        const QString told = ads == 1 ? lang::kDIALOG_RUN_AD_NOT_MADE().arg(name)
                                      : lang::kDIALOG_RUN_ADS_NOT_MADE().arg(
                                            QString::number(notMade), QString::number(ads), name);
        QStringList lines{told, firstFailure};
        lines << namesTaken;
        if (namesNotTold == 1)
            lines << lang::kDIALOG_RUN_MORE_NAME_TAKEN();
        else if (namesNotTold > 1)
            lines << lang::kDIALOG_RUN_MORE_NAMES_TAKEN().arg(QString::number(namesNotTold));
        dialogs::DisplayDialog(QString(), lines.join(QLatin1Char('\n')));
    }
    // The set's EPS files go to the converter now, so that those that cannot be
    // sent are told with the set.
    FileTransporter->run();
    if (const int notSent = FileTransporter->notSent(); notSent > 0) {
        // Made and kept under their own names, but the converter never saw them.
        const QString told = ads == 1 ? lang::kDIALOG_RUN_AD_NOT_POSTPROCESSED().arg(name)
                                      : lang::kDIALOG_RUN_ADS_NOT_POSTPROCESSED().arg(
                                            QString::number(notSent), QString::number(ads), name);
        dialogs::DisplayDialog(QString(),
                               told + QLatin1Char('\n') + FileTransporter->notSentReason());
    }
    return FileTransporter;
}

QString zvAdObjectSet::applyMask(const QString& mask, int32_t widthPosition, int32_t height) const {
    QString result = mask;
    result.replace(QStringLiteral("<W#>"), misc::stringValue(widthPosition));
    result.replace(QStringLiteral("<H#>"), misc::stringValue(height));
    result.replace(QStringLiteral("<N>"), name);
    return result;
}

QString zvAdObjectSet::getMaskedName(int32_t widthPosition, int32_t height) const {
    return applyMask(nameMask, widthPosition, height);
}

QString zvAdObjectSet::getMaskedFolderName(int32_t widthPosition, int32_t height) const {
    return applyMask(folderMask, widthPosition, height);
}

QString zvAdObjectSet::getSubFolder(const QString& parent, const QString& name) {
    if (name.isEmpty()) return QString();
    const QString child = plainfiles::inFolder(parent, name);
    const QFileInfo info(child);
    if (info.exists()) return info.isDir() ? child : QString();
    return QDir().mkdir(child) ? child : QString();
}

zvAdObjectSet::AdOutcome zvAdObjectSet::generateAd(int32_t widthIndex, int32_t height,
                                                   QString& failure) {
    zvAd ad;
    ad.height = height;
    ad.name = madeName(getMaskedName(widthIndex + 1, height));
    // An empty name would save the ad as its folder's own name, beside it.
    if (ad.name.isEmpty()) {
        failure = lang::kDIALOG_NO_NAMEMASK();
        return AdOutcome::Failed;
    }

    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo(path).isDir()) {
        failure = lang::kDIALOG_RUN_NO_TARGET_FOLDER().arg(path);
        return AdOutcome::Failed;
    }
    const QString target = QFileInfo(path).absoluteFilePath();
    if (usefolders) {
        const QString folderName = madeName(getMaskedFolderName(widthIndex + 1, height));
        ad.folder = getSubFolder(target, folderName);
        if (ad.folder.isEmpty()) {
            failure =
                lang::kDIALOG_RUN_NO_SUB_FOLDER().arg(plainfiles::inFolder(target, folderName));
            return AdOutcome::Failed;
        }
    } else {
        ad.folder = target;
    }
    ad.width = adWidths.at(widthIndex);

    // A set whose editor type names no page editor makes no ad.
    if (!editor) {
        failure = lang::kDIALOG_RUN_NO_EDITOR().arg(editorType);
        return AdOutcome::Failed;
    }
    // Where a name of the ad's files is taken, the ad is not made at all: a
    // save would write through a link or wait on a pipe.
    const QString adPath = plainfiles::inFolder(ad.folder, ad.name);
    for (const QString& file : {createAd ? adPath + QStringLiteral(".eps") : QString(),
                                createDocument ? editor->documentPath(adPath) : QString()}) {
        if (file.isEmpty()) continue;
        failure = nameTaken(file);
        if (!failure.isEmpty()) return AdOutcome::NameTaken;
    }
    const QString made = editor->scriptMakeDocument(templatePath, QString(),
                                                    misc::stringValue(height), widthText(ad.width));
    if (!misc::sameText(made, kDocumentMade)) {
        if (misc::sameText(made, kNoTemplate)) return AdOutcome::NoTemplate;
        failure = misc::sameText(made, kOpenFailed) && !templatePath.isEmpty()
                      ? lang::kDIALOG_RUN_TEMPLATE_NOT_OPENED().arg(templatePath)
                      : lang::kDIALOG_RUN_DOCUMENT_NOT_MADE().arg(made);
        return AdOutcome::Failed;
    }

    for (int32_t i = 0; i < adObjects.size(); ++i) {
        if (auto textBox = std::dynamic_pointer_cast<zvAdObjectTextData>(adObjects.at(i)))
            editor->scriptCreateObject(*textBox, ad.width, static_cast<double>(height), i);
        coopYield();
    }

    const QString saved = editor->scriptSaveEps(adPath, createAd, createDocument);
    if (!saved.isEmpty()) {
        failure = lang::kDIALOG_RUN_SAVE_FAILED().arg(saved);
        return AdOutcome::Failed;
    }
    if (converter > 0) {
        auto file = std::make_shared<zvFile>(adPath);
        if (createDocument) file->documentPath = editor->documentPath(adPath);
        FileTransporter->appendFile(file);
    }
    return AdOutcome::Made;
}
