#pragma once

// Journals for the journal's tests: sample records and files as a session
// leaves them, and lines as the journal writes them.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"

namespace journalsamples {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& content,
                  QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    file.write(content);
}

inline HotFolderRecord sample(const QString& name, int32_t state) {
    HotFolderRecord record;
    record.state = state;
    record.name = name;
    record.tempName = "tmp-0-03151407-00001.pdf";
    record.startPath = "/ads/Kampanj";
    record.inFolder = "/hot/in";
    record.outFolder = "/hot/out";
    record.exportExtension = ".pdf";
    record.removeExtension = true;
    record.documentPath = "/ads/Kampanj/" + (name.endsWith(".eps") ? name.chopped(4) : name);
    return record;
}

// A journal file that holds these files, as a session leaves it.
inline void writeJournal(const QString& path, const QList<HotFolderRecord>& records) {
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    for (const HotFolderRecord& record : records)
        ASSERT_GT(journal.add(record), 0);
}

// A head of records of files that have left (a hundred wide additions, each
// removed again) before one file that stays; answers the id of that one.
inline qint64 addDeadHead(HotFolderJournal& journal) {
    HotFolderRecord wide = sample("Bred.eps", zvFile::Queued);
    wide.startPath = "/ads/" + QString(200, 'k');
    QList<qint64> gone;
    for (int i = 0; i < 100; ++i)
        gone << journal.add(wide);
    const qint64 kept = journal.add(sample("Kvar.eps", zvFile::InHotFolder));
    for (const qint64 id : gone)
        EXPECT_TRUE(journal.remove(id));
    return kept;
}

// The files of the journal as name=state/outputs to come, and the message
// still to be shown for the ad after a colon, in the order of their ids.
inline QStringList statesIn(const HotFolderJournal& journal) {
    QStringList states;
    for (const HotFolderRecord& record : journal.records())
        states << QString("%1=%2/%3").arg(record.name).arg(record.state).arg(record.outputsToCome) +
                      (record.untold.isEmpty() ? QString() : ":" + record.untold);
    return states;
}

// A line as the journal writes it: the checksum of the payload, a tab, the payload.
inline QByteArray journalLine(const QByteArray& payload) {
    return QByteArray::number(qChecksum(payload), 16).rightJustified(4, '0') + '\t' + payload +
           '\n';
}

} // namespace journalsamples
