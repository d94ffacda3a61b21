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
        read.entries.emplace_back(id,
                                  entry.addLine + QByteArray::number(entry.state) + entry.untold);
    return read;
}

// The file comes a piece at a time: wherever the pieces end, inside a record,
// a run of zeros or a line feed, the records read are the same. A message
// record of a file read back goes with it; one of a file whose addition is
// lost counts that ad as lost.
TEST(JournalReader, ReadsTheSameWhereverThePiecesOfTheFileEnd) {
    using namespace journalformat;
    QByteArray damaged = addLine(4, sample("Skadad.eps", 1));
    damaged[0] = damaged[0] == '0' ? '1' : '0';
    const QByteArray text = QByteArray(700, '\0') + "\n" + QByteArray(30, '\0') +
                            addLine(1, sample("A.eps", 1)) + addLine(2, sample("B.eps", 1)) +
                            stateLine(1, 2, 3) + tellLine(1, "Mappen\\nfinns inte") +
                            tellLine(9, "Tappad") + damaged + "garbage\n" + removeLine(2) +
                            addLine(3, sample("C.eps", 1)) + "1234\tS\t3";
    const Read whole = readInPieces(text, text.size());
    ASSERT_EQ(whole.entries.size(), 2u);
    EXPECT_TRUE(whole.entries[0].second.endsWith("2Mappen\\nfinns inte"));
    EXPECT_EQ(whole.lost, 2);
    EXPECT_TRUE(whole.damaged);
    EXPECT_EQ(whole.whole, text.size() - 8);
    for (const qsizetype piece : {1, 2, 3, 5, 64, 701})
        EXPECT_EQ(readInPieces(text, piece), whole) << piece;
}

// An addition may name which folder its file was sent from, after the fields
// that every journal has: read back as it was written, and an addition of
// either length is the program's own. A last field that is no folder's
// identity, or a field beyond it, is damage.
TEST(JournalReader, AnAdditionNamesItsFolderOrIsReadAsBefore) {
    using namespace journalformat;
    HotFolderRecord withFolder = sample("A.eps", 2);
    withFolder.startFolder.id = {2049, 123456};
    withFolder.startFolder.born = BirthTime{1797202694, 1};
    const QByteArray added = addLine(1, withFolder);
    ASSERT_TRUE(added.endsWith("\t2049:123456:1797202694000000001\n"));
    HotFolderRecord decoded;
    ASSERT_TRUE(decodeAdd(payloadOf(QByteArrayView(added).chopped(1)), decoded));
    EXPECT_EQ(decoded.startFolder.text(), withFolder.startFolder.text());
    EXPECT_EQ(decoded.name, "A.eps");
    const QByteArray older = addLine(2, sample("B.eps", 2));
    ASSERT_TRUE(decodeAdd(payloadOf(QByteArrayView(older).chopped(1)), decoded));
    EXPECT_FALSE(decoded.startFolder.known());

    const QByteArray third = addLine(3, sample("C.eps", 2));
    const QByteArray payload = heldPayload(third).toByteArray();
    const struct {
        const char* name;
        QByteArray line;
        bool damaged;
    } cases[] = {
        {"with its folder", added, false},
        {"without, as an older journal writes it", older, false},
        {"a folder field that is no identity", journalLine(payload + "\tkampanj"), true},
        {"a folder made in 1904", journalLine(payload + "\t2049:7:-2082844800.000000000"), false},
        {"a folder made in 2300", journalLine(payload + "\t2049:7:10413792000.000000000"), false},
        {"an identity of number 0", journalLine(payload + "\t2049:0:5"), true},
        {"a field beyond the folder", journalLine(payload + "\t2049:7:5\textra"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = headerLine(kHeaderSize + c.line.size(), 1) + c.line;
        const Read read = readInPieces(text, text.size());
        EXPECT_EQ(read.damaged, c.damaged);
        EXPECT_EQ(read.entries.size(), c.damaged ? 0u : 1u);
        EXPECT_EQ(read.lost, c.damaged ? 1 : 0);
    }
}

} // namespace
