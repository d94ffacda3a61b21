// What an ad that could not be post-processed is told with: why, and where its
// files lie, the EPS file under its temporary name and the output in the
// out-folder.
#include "model/lang.h"
#include "platform/held_folder.h"
#include "platform/plain_files.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_names.h"

using hotfoldernames::inFolderOf;

void zvFileTransporter::tell(const zvFile& file, const QString& reason) {
    if (reason.isEmpty()) return;
    // Counted where no transporter's end loses it; its record keeps the
    // message until it has been shown.
    AdsToTell::add(file.sourceFile, reason, file.journalId);
    ++m_untold;
}

QString zvFileTransporter::folderGone(const zvFile& file) {
    return lang::kDIALOG_FETCH_FOLDER_GONE().arg(file.startPath) + QLatin1Char('\n') +
           lang::kDIALOG_FETCH_EPS_WAS_THERE().arg(inFolderOf(file.startPath, file.tempName));
}

QString zvFileTransporter::outputPlace(const zvFile& file, OutputNow output) const {
    const QString path = inFolderOf(outFolder, file.tempName);
    switch (output) {
    case OutputNow::ToCome:
        return QLatin1Char('\n') + lang::kDIALOG_FETCH_OUTPUT_TO_COME().arg(path);
    case OutputNow::Left:
        return QLatin1Char('\n') + lang::kDIALOG_FETCH_OUTPUT_LEFT().arg(path);
    case OutputNow::None:
        break;
    }
    return QString();
}

QString zvFileTransporter::unreachable(const zvFile& file, OutputNow output) const {
    // Its folder is there without the EPS file under the temporary name; or
    // another folder is at its name, or nothing.
    const bool reached = AdFolder(file).fd() >= 0;
    const bool another = !reached && file.m_folderId.known() &&
                         plainfiles::exists(file.startPath) &&
                         fileIdOf(file.startPath) != file.m_folderId;
    QString told =
        reached   ? lang::kDIALOG_FETCH_EPS_MOVED_AWAY().arg(inAdFolder(file, file.tempName))
        : another ? lang::kDIALOG_FETCH_FOLDER_MOVED().arg(file.startPath) + QLatin1Char('\n') +
                        lang::kDIALOG_FETCH_EPS_LEFT_IN_MOVED_FOLDER().arg(file.tempName)
                  : folderGone(file);
    if (file.m_maybeUnsent)
        told += QLatin1Char('\n') + lang::kDIALOG_FETCH_EPS_IF_NOT_SENT().arg(file.name);
    return told + outputPlace(file, output);
}

QString zvFileTransporter::epsPlace(const zvFile& file) const {
    // Moved back into its folder, it lies there under the temporary name.
    if (epsAtTempName(file))
        return lang::kDIALOG_FETCH_EPS_AT_TEMP_NAME().arg(inAdFolder(file, file.tempName));
    return unreachable(file, OutputNow::None);
}

void zvFileTransporter::tellPassedOver(zvFile& file, OutputNow output) {
    tell(file, lang::kDIALOG_FETCH_PASSED_OVER() + QLatin1Char('\n') + epsPlace(file) +
                   outputPlace(file, output));
    release(file);
    file.state = zvFile::Failed;
    forget(file);
}
