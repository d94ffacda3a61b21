// The temporary names a transporter gives its files, and the final names of
// the outputs it fetches.
#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_names.h"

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

// When a file was named, as its temporary name tells: the minute in local
// time, in the last year that puts it no later than now. The take-up goes by it
// to tell a file's result from an earlier run's at the same name.
TEST_F(HotFolders, ATemporaryNameTellsWhenItsFileWasNamed) {
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::LocalTime);
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    };
    struct Case {
        const char* name;
        QDateTime named;
    };
    const Case cases[] = {
        {"tmp-0-03011200-00001.pdf", at(2026, 3, 1, 12, 0)},
        {"tmp-0-03011201-00001.pdf", at(2025, 3, 1, 12, 1)}, // a minute ahead: last year's
        {"tmp--1-12312359-00001", at(2025, 12, 31, 23, 59)},
        {"tmp-3-02291000-123456.pdf", at(2024, 2, 29, 10, 0)},
        {"tmp-0-13011200-00001.pdf", QDateTime()},
        {"tmp-0-0301120-00001.pdf", QDateTime()},
        {"Ad.pdf", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotfoldernames::namedAt(c.name, now), c.named) << c.name;

    zvFileTransporter transporter(1, false, in, out, "pdf", 4, false);
    transporter.setClock([] { return QDateTime(QDate(2025, 11, 2), QTime(8, 5, 59)).toUTC(); });
    EXPECT_EQ(hotfoldernames::namedAt(transporter.getTempName().toUtf8(), now),
              at(2025, 11, 2, 8, 5));
}

} // namespace
