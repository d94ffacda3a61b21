// Taking up the journal of an earlier session: the files it holds go to
// transporters of their own, each file as far as it had come.
#include <map>
#include <tuple>

#include "generation/file_transporter.h"
#include "generation/hot_folder_journal.h"
#include "generation/hot_folder_names.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"

using hotfoldernames::inFolderOf;
using hotfoldernames::partName;
using hotfoldernames::pathTaken;

bool zvFileTransporter::resume(zvFile& file, int32_t journalState) {
    // Copies that were being written when the program stopped are of no use.
    plainfiles::remove(partName(file.startPath, file.tempName));
    if (!inFolder.isEmpty()) plainfiles::remove(partName(inFolder, file.tempName));

    if (journalState == zvFile::Failed) {
        if (restoreName(file)) {
            forget(file);
            return false;
        }
        file.state = zvFile::Failed;
        file.restoring = true;
        return true;
    }
    const bool epsThere = pathTaken(inFolderOf(file.startPath, file.tempName));
    const bool outputThere =
        !outFolder.isEmpty() && fileStamp(inFolderOf(outFolder, file.tempName)).isFile;
    if (!epsThere && !outputThere) {
        // Never renamed, or fetched already: nothing of it is under its temporary name.
        forget(file);
        return false;
    }
    if (!outputThere) {
        const bool waiting =
            plainfiles::isFolder(inFolder) && pathTaken(inFolderOf(inFolder, file.tempName));
        // With both its copy in the in-folder and its output gone, nothing would
        // ever come back (the converter stopped, the in-folder emptied, the
        // out-folder removed): it is sent again. Where it cannot be, it gets its
        // own name back.
        if (!plainfiles::isFolder(outFolder) ||
            (!waiting && !(plainfiles::isFolder(inFolder) && copyIntoInFolder(file)))) {
            fail(file);
            return file.restoring;
        }
    }
    // Watched from the start: an output that has arrived is fetched once it is
    // seen to be still.
    file.state = zvFile::InHotFolder;
    return true;
}

QList<std::shared_ptr<zvFileTransporter>> zvFileTransporter::takeUp() {
    QList<std::shared_ptr<zvFileTransporter>> transporters;
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return transporters;
    // Files go together only where every setting of their transporters agrees.
    using Settings = std::tuple<QString, QString, QString, bool>;
    std::map<Settings, std::shared_ptr<zvFileTransporter>> bySettings;
    for (const HotFolderRecord& record : journal->records()) {
        std::shared_ptr<zvFileTransporter>& transporter = bySettings[Settings(
            record.inFolder, record.outFolder, record.exportExtension, record.removeExtension)];
        if (!transporter) {
            transporter.reset(new zvFileTransporter(record));
            transporters.append(transporter);
        }
        std::shared_ptr<zvFile> file(new zvFile);
        file->name = record.name;
        file->tempName = record.tempName;
        file->startPath = record.startPath;
        file->sourceFile = inFolderOf(record.startPath, record.name);
        file->documentPath = record.documentPath;
        file->journalId = record.id;
        hotfoldernames::takenUp().insert(record.tempName);
        if (!transporter->resume(*file, record.state)) continue;
        journal->setState(file->journalId, file->state);
        transporter->inFIles.append(file);
    }
    transporters.removeIf([](const auto& transporter) { return transporter->inFIles.isEmpty(); });
    for (const auto& transporter : std::as_const(transporters))
        transporter->start();
    return transporters;
}
