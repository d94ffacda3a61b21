#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/resource.h>

#include "platform/held_folder.h"

namespace {

using namespace std::string_view_literals;

// What a folder is known by from one start to the next: the same folder
// through a new device number (a disk mounted again), never the folder that
// took its name.
TEST(HeldFolders, AFolderIsKnownAgainByItsNumberAndBirthNotByItsPath) {
    QTemporaryDir root;
    const QString ads = root.filePath("ads");
    ASSERT_TRUE(QDir().mkpath(ads));
    const FolderIdentity first = folderIdentityOf(ads);
    ASSERT_TRUE(first.known());
    EXPECT_EQ(FolderIdentity::fromText(first.text()).text(), first.text());
    EXPECT_TRUE(FolderIdentity::fromText(first.text()).sameFolderAs(first));

    FolderIdentity remounted = first;
    remounted.id.device += 7;
    EXPECT_TRUE(remounted.sameFolderAs(first));
    // A system that tells no birth time is taken at the folder's number.
    FolderIdentity noBirth = first;
    noBirth.born.reset();
    EXPECT_TRUE(noBirth.sameFolderAs(first));
    ASSERT_TRUE(first.birthKnown());
    FolderIdentity reborn = first;
    reborn.born->nanoseconds ^= 1;
    EXPECT_FALSE(reborn.sameFolderAs(first));

    ASSERT_TRUE(QDir().rename(ads, root.filePath("kept")));
    ASSERT_TRUE(QDir().mkpath(ads));
    EXPECT_FALSE(folderIdentityOf(ads).sameFolderAs(first));
    EXPECT_TRUE(folderIdentityOf(root.filePath("kept")).sameFolderAs(first));
    EXPECT_FALSE(folderIdentityOf(root.filePath("none")).known());
    EXPECT_FALSE(FolderIdentity().sameFolderAs(FolderIdentity()));
}

// A birth of any year is written and read back whole: the births that
// journals have always kept as a count of nanoseconds keep that text, and the
// epoch itself is a birth, not the "0" of none.
TEST(HeldFolders, ABirthOfAnyYearIsWrittenAndReadBackWhole) {
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    constexpr qint64 kFirst = std::numeric_limits<qint64>::min();
    const struct {
        const char* name;
        BirthTime born;
        const char* text;
    } cases[] = {
        {"1904, kept by a Mac through some copies", {-2082844800, 0}, "-2082844800.000000000"},
        {"half a second before 1970", {-1, 500000000}, "-1.500000000"},
        {"the epoch itself", {0, 0}, "0.000000000"},
        {"a nanosecond after the epoch", {0, 1}, "1"},
        {"an ordinary birth, as journals keep it", {1797202694, 1}, "1797202694000000001"},
        {"the last nanosecond a count holds", {9223372036, 854775807}, "9223372036854775807"},
        {"the nanosecond after it", {9223372036, 854775808}, "9223372036.854775808"},
        {"2300", {10413792000, 0}, "10413792000.000000000"},
        {"the last second there is", {kLast, 999999999}, "9223372036854775807.999999999"},
        {"the first", {kFirst, 0}, "-9223372036854775808.000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderIdentity written{{2049, 123456}, c.born};
        const QByteArray text = written.text();
        EXPECT_EQ(text.toStdString(), std::string("2049:123456:") + c.text);
        const FolderIdentity read = FolderIdentity::fromText(text);
        EXPECT_TRUE(read.birthKnown());
        const BirthTime back = read.born.value_or(BirthTime{});
        EXPECT_EQ(back.seconds, c.born.seconds);
        EXPECT_EQ(back.nanoseconds, c.born.nanoseconds);
        EXPECT_TRUE(read.bornWith(written));
        EXPECT_TRUE(read.sameFolderAs(written));
        // A nanosecond apart is another birth, so another folder.
        FolderIdentity other = written;
        other.born->nanoseconds ^= 1;
        EXPECT_FALSE(read.bornWith(other));
        EXPECT_FALSE(read.sameFolderAs(other));
    }

    // No birth known is "0", as ever: the folder is then known by its number.
    const FolderIdentity epoch{{2049, 123456}, BirthTime{0, 0}};
    const FolderIdentity unborn = FolderIdentity::fromText("2049:123456:0");
    ASSERT_TRUE(unborn.known());
    EXPECT_FALSE(unborn.birthKnown());
    EXPECT_EQ(unborn.text().toStdString(), "2049:123456:0");
    EXPECT_TRUE(unborn.sameFolderAs(epoch));
    EXPECT_FALSE(unborn.bornWith(epoch));
    EXPECT_FALSE(unborn.bornWith(unborn));
    // Nanoseconds of a whole second or more are no time: no birth either.
    const FolderIdentity noTime{{2049, 123456}, BirthTime{5, 1000000000}};
    EXPECT_FALSE(noTime.birthKnown());
    EXPECT_EQ(noTime.text().toStdString(), "2049:123456:0");
}

// The identity is read only in the form it is written: decimal digits, the
// seconds' minus where they are below 0 and a point before nine digits of
// nanoseconds. Anything else is no identity, so the journal's record is
// refused rather than taken for some other folder.
TEST(HeldFolders, AnIdentityIsReadOnlyAsItIsWritten) {
    for (const char* text :
         {"0:1:0", "18446744073709551615:18446744073709551615:9223372036854775807",
          "7:8:-9223372036854775808.000000000"})
        EXPECT_EQ(FolderIdentity::fromText(text).text().toStdString(), text);

    const struct {
        const char* name;
        std::string_view text;
    } refused[] = {
        {"empty", ""},
        {"too few fields", "1:2"},
        {"too many fields", "1:2:3:4"},
        {"a colon after the birth", "1:2:3:"},
        {"no device", ":2:3"},
        {"no number", "1::3"},
        {"no birth", "1:2:"},
        {"number 0", "1:0:5"},
        {"a blank before", " 1:2:3"},
        {"a blank after", "1:2:3 "},
        {"a blank before a field", "1: 2:3"},
        {"a blank after a field", "1:2 :3"},
        {"a blank inside the birth", "1:2:1 000"},
        {"a tab before", "\t1:2:3"},
        {"a line feed after", "1:2:3\n"},
        {"a plus on the device", "+1:2:3"},
        {"a plus on the number", "1:+2:3"},
        {"a plus on the birth", "1:2:+3"},
        {"a minus on the device", "-1:2:3"},
        {"a minus on the number", "1:-2:3"},
        {"a minus on a count of nanoseconds", "1:2:-3"},
        {"a NUL ending the device", "1\0:2:3"sv},
        {"a NUL ending the number", "1:2\0:3"sv},
        {"a NUL after the birth", "1:2:3\0"sv},
        {"text after a NUL in the birth", "1:2:3\0x"sv},
        {"a device beyond 64 bits", "18446744073709551616:2:3"},
        {"a number beyond 64 bits", "1:18446744073709551616:3"},
        {"a count beyond 64 bits", "1:2:18446744073709551616"},
        {"a count beyond what it may be", "1:2:9223372036854775808"},
        {"letters", "a:2:3"},
        {"a letter after the number", "1:2b:3"},
        {"hexadecimal", "0x1:2:3"},
        {"an exponent", "1:2:1e9"},
        {"seconds beyond 64 bits", "1:2:9223372036854775808.000000000"},
        {"seconds below the least", "1:2:-9223372036854775809.000000000"},
        {"seconds far beyond", "1:2:99999999999999999999.000000000"},
        {"eight digits of nanoseconds", "1:2:-1.50000000"},
        {"ten digits of nanoseconds", "1:2:-1.5000000000"},
        {"no nanoseconds", "1:2:-1."},
        {"no seconds", "1:2:.500000000"},
        {"a minus without seconds", "1:2:-.500000000"},
        {"a minus on no seconds", "1:2:-0.500000000"},
        {"two minus signs", "1:2:--1.000000000"},
        {"a minus after the seconds", "1:2:1-.000000000"},
        {"a minus on the nanoseconds", "1:2:-1.-00000000"},
        {"a plus on the seconds", "1:2:+1.000000000"},
        {"two points", "1:2:-1.000000000."},
        {"a blank in the nanoseconds", "1:2:-1.00000000 "},
        {"a NUL in the nanoseconds", "1:2:-1.00000000\0"sv},
        {"a birth a count holds", "1:2:1.000000000"},
        {"the last birth a count holds", "1:2:9223372036.854775807"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(FolderIdentity::fromText(QByteArrayView(c.text.data(), c.text.size())).known())
            << c.name;
}

// The files of one folder share one descriptor, however the folder is named,
// and the folders held are let go with their last holder.
TEST(HeldFolders, AFolderIsHeldOnceAndLetGoWithItsLastHolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("ads")));
    ASSERT_TRUE(QFile::link(root.filePath("ads"), root.filePath("link")));
    const int before = HeldFolder::heldCount();
    auto first = HeldFolder::hold(root.filePath("ads"));
    auto second = HeldFolder::hold(root.filePath("link"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(HeldFolder::heldCount(), before + 1);
    first.reset();
    EXPECT_EQ(HeldFolder::heldCount(), before + 1);
    second.reset();
    EXPECT_EQ(HeldFolder::heldCount(), before);

    // Up to the limit, and again once one is let go.
    HeldFolder::setLimit(before + 1);
    ASSERT_TRUE(QDir().mkpath(root.filePath("other")));
    auto held = HeldFolder::hold(root.filePath("ads"));
    EXPECT_TRUE(held);
    EXPECT_FALSE(HeldFolder::hold(root.filePath("other")));
    held.reset();
    EXPECT_TRUE(HeldFolder::hold(root.filePath("other")));
    HeldFolder::setLimit(-1);
}

// At start the program raises its limit of open files towards the most the
// system allows, up to a bound, and never lowers it.
TEST(HeldFolders, TheOpenFileLimitIsRaisedWithinItsBound) {
    constexpr quint64 kUnlimited = ~quint64(0);
    const struct {
        quint64 soft, hard, raised;
    } cases[] = {{256, kUnlimited, 10240},
                 {256, 1024, 1024},
                 {1024, 524288, 10240},
                 {20000, 20000, 20000},
                 {256, 256, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(raisedOpenFileLimit(c.soft, c.hard), c.raised) << c.soft << " " << c.hard;

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(256, before.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    raiseOpenFileLimit();
    struct rlimit after {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, raisedOpenFileLimit(low.rlim_cur, before.rlim_max));
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

} // namespace
