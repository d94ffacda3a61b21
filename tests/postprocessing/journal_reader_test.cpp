#include <QByteArray>
#include <gtest/gtest.h>

#include "journal_samples.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_format.h"
#include "postprocessing/journal_reader.h"

namespace {

using namespace journalsamples;

struct Read {
    std::vector<std::pair<qint64, QByteArray>> entries;
    qsizetype lines = 0, liveLines = 0;
    qint64 whole = 0;
    int lost = 0;
    bool damaged = false;
    bool operator==(const Read&) const = default;
};

Read readInPieces(const QByteArray& text, qsizetype piece) {
    JournalReader reader;
    for (qsizetype at = 0; at < text.size(); at += piece)
        reader.feed(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
    reader.finish();
    Read read{{},
              reader.lines(),
              reader.liveLines(),
              reader.wholeSize(),
              reader.lostAds(),
              reader.damaged()};
    for (const auto& [id, entry] : reader.entries())
        read.entries.emplace_back(id, entry.addLine + QByteArray::number(entry.state));
    return read;
}

// The file comes a piece at a time: wherever the pieces end, inside a record,
// a run of zeros or a line feed, the records read are the same.
TEST(JournalReader, ReadsTheSameWhereverThePiecesOfTheFileEnd) {
    using namespace journalformat;
    QByteArray damaged = addLine(4, sample("Skadad.eps", 1));
    damaged[0] = damaged[0] == '0' ? '1' : '0';
    const QByteArray text = QByteArray(700, '\0') + "\n" + QByteArray(30, '\0') +
                            addLine(1, sample("A.eps", 1)) + addLine(2, sample("B.eps", 1)) +
                            stateLine(1, 2, 3) + damaged + "garbage\n" + removeLine(2) +
                            addLine(3, sample("C.eps", 1)) + "1234\tS\t3";
    const Read whole = readInPieces(text, text.size());
    ASSERT_EQ(whole.entries.size(), 2u);
    EXPECT_EQ(whole.lost, 1);
    EXPECT_TRUE(whole.damaged);
    EXPECT_EQ(whole.whole, text.size() - 8);
    for (const qsizetype piece : {1, 2, 3, 5, 64, 701})
        EXPECT_EQ(readInPieces(text, piece), whole) << piece;
}

} // namespace
