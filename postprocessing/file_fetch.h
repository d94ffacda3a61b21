#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/file_stamp.h"
#include "platform/held_folder.h"
#include "platform/plain_files.h"

// What the file work of one fetch did.
struct FetchOutcome {
    enum Result {
        Fetched,
        // The output is not as it was seen still (another length or time), or
        // gone: seen holds what is there now.
        Changed,
        Gone,
        // A later run's file took the ad while the fetch waited.
        CalledOff,
        // The ad's folder cannot be written just now (no right, a full disk).
        NotNow,
        AdFolderGone,
        FolderInTheWay,
        DocumentInTheWay,
        // Something that is no regular file stands at the output's name.
        OutputNotAFile,
        // The ad's folder is no longer the folder the EPS file was sent from,
        // and that one cannot be reached (none is held).
        AdFolderMoved,
        // No EPS file under the temporary name in the ad's folder: it is not
        // the folder the file was sent from, or the file was removed.
        EpsGone,
        // Put in place, but another output has taken the output's name since it
        // was copied: that one stays to be fetched in its turn.
        NewerOutput,
        // Put in place, but the output could not be removed from the out-folder.
        FetchedOutputLeft
    };
    Result result = NotNow;
    FileStamp seen;
    // What stands at the output's name, for OutputNotAFile.
    plainfiles::Kind kind = plainfiles::Kind::regular;
    // A copy of the output, by its name in the ad's folder, that could not be
    // removed again.
    QString partLeft;
};

// The file work of one fetch, wherever it runs: it touches nothing but files
// and its own fields. The output is opened once, checked against the length
// and time it was seen still with, copied beside the EPS file from what was
// opened, checked again after the copy, and removed only while it is still the
// file that was copied. Everything in the ad's folder is done through the
// folder itself, never by its path again.
struct FetchJob {
    // The claim's values: the poll calls a waiting fetch off by moving it from
    // Waiting to CalledOff, the file work takes it by moving it to Putting just
    // before the output takes the ad's name. Whichever moves first wins.
    enum Claim : int { Waiting = 0, CalledOff = 1, Putting = 2 };

    FetchJob() = default;
    FetchJob(const FetchJob&) = delete;
    FetchJob& operator=(const FetchJob&) = delete;

    QString output;
    // The ad's folder as it is held, whose descriptor the job uses and never
    // closes; or, where none is held, null and the folder at folderPath, while
    // it is the one folderId says.
    std::shared_ptr<const HeldFolder> heldFolder;
    QString folderPath;
    FileId folderId;
    QString tempName;
    QString finalName;
    FileId documentId;
    qint64 size = 0;
    double modifiedSeconds = 0;
    std::shared_ptr<std::atomic<int>> claim;
    std::function<void()> beforePut;
    FetchOutcome run() const;

private:
    FetchOutcome runIn(int folder) const;
    // Why the output is not to be put in the folder, if it is not.
    std::optional<FetchOutcome::Result> notToPutIn(int folder) const;
    // The stamp is the output's as it was seen still.
    bool unchanged(const FileStamp& stamp) const;
    // Copies the open output into the folder under a name of its own, part.
    bool copyBeside(int in, int folder, QString& part) const;
    // Gives the copy the ad's name; why not, where it could not.
    std::optional<FetchOutcome::Result> put(int folder, const QString& part) const;
};
