// The temporary names a transporter gives its files, and the final names of
// the outputs it fetches.
#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"

namespace {

using hotfolderstest::write;

TEST_F(HotFolders, TemporaryNamesCarryIndexTimeCounterAndEnding) {
    zvFileTransporter transporter(2, false, in, out, "pdf", 0, false);
    transporter.setClock([] { return QDateTime(QDate(2011, 3, 15), QTime(14, 7, 30)); });
    const QString first = transporter.getTempName();
    const QString second = transporter.getTempName();
    const QRegularExpression form("^tmp-0-03151407-(\\d{5,})\\.pdf$");
    const auto a = form.match(first), b = form.match(second);
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    ASSERT_TRUE(b.hasMatch()) << second.toStdString();
    EXPECT_EQ(b.captured(1).toInt(), a.captured(1).toInt() + 1);

    // Another transporter in the same minute never repeats a name.
    zvFileTransporter other(2, false, in, out, "pdf", 0, false);
    other.setClock([] { return QDateTime(QDate(2011, 3, 15), QTime(14, 7, 30)); });
    EXPECT_NE(other.getTempName(), first);
}

TEST_F(HotFolders, EndingsAndFinalNames) {
    struct Case {
        QString ending;
        bool remove;
        QString storedEnding, eps, final;
    };
    const Case cases[] = {
        {"pdf", false, ".pdf", "Ad-100.eps", "Ad-100.pdf"},
        {".pdf", true, ".pdf", "Ad-100.eps", "Ad-100"},
        {".pdf", false, ".pdf", "a.eps.b.eps", "a.pdf.b.pdf"},
        {".pdf", true, ".pdf", "a.eps.b.eps", "a.b"},
        {"", false, "", "Ad.eps", "Ad"},
        {"", true, "", "Ad.eps", "Ad"},
    };
    for (const Case& c : cases) {
        zvFileTransporter transporter(1, false, in, out, c.ending, 0, c.remove);
        EXPECT_EQ(transporter.exportExtension, c.storedEnding);
        EXPECT_EQ(transporter.finalName(c.eps), c.final) << c.eps.toStdString();
    }
}

TEST_F(HotFolders, ATakenTemporaryNameIsSkipped) {
    const QDateTime fixed(QDate(2012, 6, 1), QTime(8, 0));
    zvFileTransporter transporter(1, false, in, out, ".pdf", 7, false);
    transporter.setClock([&] { return fixed; });
    const QString probe = transporter.getTempName();
    const int counter = probe.section('-', 3, 3).section('.', 0, 0).toInt();
    const auto nameFor = [](int n) {
        return QString("tmp-7-06010800-%1.pdf").arg(n, 5, 10, QChar('0'));
    };
    write(in + "/" + nameFor(counter + 1), "someone else's");
    write(out + "/" + nameFor(counter + 2), "someone else's");
    auto file = eps(transporter, "Ad");
    EXPECT_EQ(file->tempName, nameFor(counter + 3));
}

} // namespace
