/*
 * Exercises plistDict, the node of the plist tree, together with its owning plist document. It
 * covers key order and case-insensitive lookup, paths and array indexes, defaults stored on read,
 * typed values and their text, and errors. It also covers copy, move, rename and remove. Nodes are
 * reached through the pointers that child() and index() return. A failing call records its message
 * in the node's document, which the fixture's message() reads while the error flag is set; a later
 * successful call is expected to clear that flag. The last test walks a tree 5000 levels deep on a
 * thread with a small stack.
 */
#include <QDateTime>
#include <QTextStream>
#include <QThread>
#include <ctime>
#include <gtest/gtest.h>

#include "plist_test_support.h"
#include "support/locale_scope.h"
#include "support/scripted_dialogs.h"

namespace {

// Reads keys straight from types by position, so it never moves the cursor that walk relies on.
QStringList keysOf(const plistDict& node) {
    QStringList keys;
    for (int i = 0; i < node.count(); ++i)
        keys << node.types.keyAt(i);
    return keys;
}

// Uses the dict's own cursor, so it changes currentIndex and eof as a side effect.
QStringList walk(plistDict& node) {
    QStringList keys;
    node.MoveFirst();
    while (!node.eof) {
        keys << node.CurrentKey();
        node.MoveNext();
    }
    return keys;
}

class PlistDict : public ::testing::Test {
protected:
    PlistFiles files;
    // Members initialise in declaration order: files before doc, and doc before root, which is a
    // reference into doc's root; reordering these lines would bind root to a document not yet
    // built.
    std::unique_ptr<plist> doc = files.empty();
    plistDict& root = *doc->root;
    QString message() const { return doc->error ? doc->errorMessage : QString(); }
};

TEST_F(PlistDict, KeysKeepTheirFirstOrderAndCompareIgnoringCase) {
    EXPECT_EQ(root.count(), 0);
    EXPECT_EQ(root.indexOf, -1);
    EXPECT_FALSE(root.Exists("a"));
    EXPECT_EQ(root.GetType("a"), "");
    // An empty dict still yields one empty key, because eof is set only when MoveNext passes the
    // end.
    EXPECT_EQ(walk(root), QStringList{""});
    EXPECT_TRUE(root.eof);

    root.SetString("a", "1");
    root.SetString("b", "2");
    root.SetString("c", "3");
    // "B" matches "b" regardless of case, so the value is replaced in place and the first spelling
    // and position stay.
    root.SetString("B", "4");
    EXPECT_EQ(walk(root), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(root.GetString("b"), "4");
    EXPECT_EQ(root.currentIndex, 0);
    root.Remove("b");
    // Removing a key and setting it again puts it at the end: a, c, b.
    root.SetString("b", "5");
    EXPECT_EQ(keysOf(root), (QStringList{"a", "c", "b"}));
    root.MoveLast();
    EXPECT_EQ(root.CurrentKey(), "b");

    // Many keys removed, some entered again: order and lookups hold.
    plistDict many;
    // Of 60 keys only the multiples of 3 survive, twenty of them from 0 to 57; "1" then returns as
    // a new key at the end, and lookups still find the right values after the removals.
    for (int i = 0; i < 60; ++i)
        many.SetInteger(QString::number(i), i);
    for (int i = 0; i < 60; ++i)
        if (i % 3 != 0) many.Remove(QString::number(i));
    many.SetInteger("1", 100);
    QStringList expected;
    for (int i = 0; i < 60; i += 3)
        expected << QString::number(i);
    EXPECT_EQ(keysOf(many), expected + QStringList{"1"});
    EXPECT_EQ(many.GetInteger("57"), 57);
    EXPECT_EQ(many.GetInteger("1"), 100);
    EXPECT_FALSE(many.Exists("2"));
}

TEST_F(PlistDict, PathsIndexAndChecks) {
    auto a = root.child("a");
    auto b = a->child("b");
    // The root's path is ":root", and each level adds ":" and its key.
    EXPECT_EQ(root.AbsolutePath(), ":root");
    EXPECT_EQ(b->AbsolutePath(), ":root:a:b");
    // The test expects the child named ROOT under a to yield a node whose child x has the path
    // ":root:x" rather than a path under ":root:a".
    auto x = a->child("ROOT")->child("x");
    EXPECT_EQ(x->AbsolutePath(), ":root:x");

    root.AddArray("list");
    auto list = root.child("list");
    list->AppendString("s");
    list->AppendDict();
    // index returns only container elements. Element 0 is a string, so it gives null, and so does
    // a negative index; the dict at 1 is named by its number.
    EXPECT_EQ(list->index(0), nullptr);
    EXPECT_EQ(list->index(1)->AbsolutePath(), ":root:list:1");
    EXPECT_EQ(list->index(-1), nullptr);

    // CheckArray on a dict fails with "<name> is not an array"; the successful call after it
    // leaves the error flag clear.
    EXPECT_FALSE(root.CheckArray());
    EXPECT_EQ(message(), "root is not an array");
    EXPECT_TRUE(list->CheckArray());
    EXPECT_FALSE(doc->error);

    // BracketsToCode escapes the three markup characters and CodeToBrackets undoes that, so text
    // that already holds entity-like sequences comes back unchanged. CodeToBrackets also reads the
    // named quote and apostrophe, and decimal or hex references with x or X.
    EXPECT_EQ(plistDict::BracketsToCode("a<b>&c"), "a&lt;b&gt;&amp;c");
    for (const QString text : {"a<b>&c", "&lt;", "&amp;lt;", "x & y", "\"'"})
        EXPECT_EQ(plistDict::CodeToBrackets(plistDict::BracketsToCode(text)), text);
    EXPECT_EQ(plistDict::CodeToBrackets("&quot;&apos;&amp;&lt;&gt;&#65;&#229;&#xE5;&#X1F600;"),
              "\"'&<>Aåå😀");
    // What names no character stays as written.
    for (const QString text : {"&#0;", "&#xD800;", "&#x110000;", "&#;", "&#x;", "&#12", "&#1a;",
                               "&#0000000065;", "& #65;"})
        EXPECT_EQ(plistDict::CodeToBrackets(text), text);
}

TEST_F(PlistDict, ErrorsShowABoxOnlyInDebug) {
    // Appending to the root dict is an error. The test expects no dialog for it until the
    // document's debug flag is set; after that, one dialog carries the error text.
    ScriptedDialogs dialogs;
    root.AppendString("x");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    doc->debug = true;
    root.AppendString("x");
    EXPECT_EQ(dialogs.messages(), QStringList{"root is not an array"});

    // A dict with no document ignores the append, and its count stays 0.
    plistDict loose;
    loose.AppendString("x");
    EXPECT_EQ(loose.count(), 0);
}

TEST_F(PlistDict, ReadingAMissingKeyStoresItsDefault) {
    // Each getter on a missing key stores its default with the matching type. These are integer 0,
    // boolean true, the empty string, and black stored as "000000"; GetData's value is stored with
    // the string type.
    EXPECT_EQ(root.GetInteger("n"), 0);
    EXPECT_EQ(root.GetType("n"), "integer");
    EXPECT_TRUE(root.GetBoolean("b"));
    EXPECT_EQ(root.GetValue("b"), "true");
    EXPECT_EQ(root.GetString("s"), "");
    EXPECT_EQ(root.GetType("s"), "string");
    root.GetData("d");
    EXPECT_EQ(root.GetType("d"), "string");
    EXPECT_EQ(root.GetColor("c"), QColor(0, 0, 0));
    EXPECT_EQ(root.GetValue("c"), "000000");
    EXPECT_EQ(root.GetInteger("seven", 7), 7);
    // The first call stored 7, so the second call's default of 9 is never used.
    EXPECT_EQ(root.GetInteger("seven", 9), 7);
    EXPECT_EQ(root.GetDouble("r", 2.5), 2.5);
    EXPECT_EQ(root.GetType("r"), "real");
    // The searched map gains an entry, valued false, for a key read this way.
    EXPECT_TRUE(root.searched.contains("n"));
    EXPECT_FALSE(root.searched.value("n"));
}

TEST_F(PlistDict, TypedValuesKeepTheirTextAndType) {
    root.SetInteger("i", -7);
    EXPECT_EQ(root.GetValue("i"), "-7");
    EXPECT_EQ(root.GetInteger("i"), -7);
    // The double 2.6 is rounded when stored as an integer, giving "3".
    root.SetInteger("rounded", 2.6);
    EXPECT_EQ(root.GetValue("rounded"), "3");
    root.SetReal("r", 1.5);
    // SetReal and SetDouble both store a real, so the second replaces the first without a type
    // mismatch, and the text is the short form "0.1".
    root.SetDouble("r", 0.1);
    EXPECT_EQ(root.GetValue("r"), "0.1");
    EXPECT_DOUBLE_EQ(root.GetReal("r"), 0.1);
    root.SetColor("col", QColor(10, 0, 255));
    // Colours are stored as six hex digits, here 0A, 00 and FF for 10, 0 and 255; the case of the
    // letters is not fixed, hence toUpper.
    EXPECT_EQ(root.GetValue("col").toUpper(), "0A00FF");
    EXPECT_EQ(root.GetColor("col"), QColor(10, 0, 255));
    root.SetString("hex", "123456");
    // A plain string of six hex digits reads as a colour too: hex 12, 34 and 56 give 18, 52 and
    // 86.
    EXPECT_EQ(root.GetColor("hex"), QColor(18, 52, 86));

    const QDateTime when(QDate(2010, 3, 5), QTime(9, 7, 3), Qt::UTC);
    // Dates are stored in ISO form with a trailing Z.
    root.SetDate("when", when);
    EXPECT_EQ(root.GetValue("when"), "2010-03-05T09:07:03Z");
    EXPECT_EQ(root.GetDate("when"), when);
    // A date without seconds, or with no time at all, is accepted too and read as UTC.
    root.SetString("partial", "2010-03-05T14:30");
    EXPECT_EQ(root.GetDate("partial"), QDateTime(QDate(2010, 3, 5), QTime(14, 30), Qt::UTC));
    root.SetString("day", "2010-03-05");
    EXPECT_EQ(root.GetDate("day").date(), QDate(2010, 3, 5));
    root.SetString("word", "hello");
    root.GetDate("word");
    // Text that is no date sets an error naming the key, with its value in parentheses.
    EXPECT_EQ(message(), "Could not create date object from word(hello)");

    // SetData on an existing integer key replaces its type with data instead of reporting a
    // mismatch.
    root.SetData("i", "AAEC");
    EXPECT_EQ(root.GetType("i"), "data");
}

// The local clock's zone for one test.
class TimeZoneScope {
public:
    // Saves whether TZ was set and its old value, then sets the zone; tzset makes the C library
    // reread TZ so that local-time conversions see the change.
    explicit TimeZoneScope(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the old value, or unsets TZ when there was none, so an empty TZ and an absent one
    // stay distinct; tzset again applies the restored value.
    ~TimeZoneScope() {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ twice, so copying is forbidden.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

TEST_F(PlistDict, DatesAreUtcWhateverTheLocalZone) {
    // The Stockholm zone skips an hour at its spring change, so that local time does not exist.
    // The stored UTC time must still read back valid and unchanged, and be written back the same
    // way.
    TimeZoneScope zone("Europe/Stockholm");
    // 02:30 that night never showed on the local clock.
    ASSERT_FALSE(QDateTime(QDate(2024, 3, 31), QTime(2, 30)).isValid());
    root.SetString("gap", "2024-03-31T02:30:00Z");
    const QDateTime gap = root.GetDate("gap");
    EXPECT_TRUE(gap.isValid());
    EXPECT_EQ(gap, QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC));
    root.SetDate("back", gap);
    EXPECT_EQ(root.GetValue("back"), "2024-03-31T02:30:00Z");
    // A local time is stored as the same moment in UTC, and read back as it.
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0));
    root.SetDate("summer", summer);
    // In summer the zone is two hours ahead of UTC, so local 12:00 is written as 10:00Z and reads
    // back as the same moment.
    EXPECT_EQ(root.GetValue("summer"), "2024-07-01T10:00:00Z");
    EXPECT_EQ(root.GetDate("summer"), summer);
}

TEST_F(PlistDict, NumbersUseAPointWhateverTheLocale) {
    const QLocale before;
    // The Swedish locale writes a decimal comma, yet the stored text keeps a point and reads back
    // the same; the default locale is restored so later tests are unaffected.
    QLocale::setDefault(kSwedishLocale);
    root.SetDouble("r", 1234.5);
    EXPECT_EQ(root.GetValue("r"), "1234.5");
    EXPECT_DOUBLE_EQ(root.GetDouble("r"), 1234.5);
    QLocale::setDefault(before);
}

TEST_F(PlistDict, TypeMismatchesAreReportedAndChangeNothing) {
    // Setting a string over an integer fails with a mismatch and leaves "1". GetDouble on a date
    // also fails, returning -1. GetString still gives the date text, and that success clears the
    // error flag.
    root.SetInteger("k", 1);
    root.SetString("k", "x");
    EXPECT_EQ(message(), "Type Mismatch: k is a integer");
    EXPECT_EQ(root.GetValue("k"), "1");

    root.SetDate("d", QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    EXPECT_EQ(root.GetDouble("d"), -1);
    EXPECT_EQ(message(), "Type Mismatch: d is a date");
    EXPECT_EQ(root.GetString("d"), "2010-01-01T00:00:00Z");
    EXPECT_FALSE(doc->error);

    // A dict entry gets a different answer from each getter. GetValue reports the key missing,
    // GetInteger reports an illegal type and GetBoolean a mismatch. GetDate returns an invalid
    // date, and SetData leaves the entry a dict with its child intact.
    root.AddChild("sub");
    EXPECT_EQ(root.GetValue("sub"), "");
    EXPECT_EQ(message(), "Key sub does not exist");
    EXPECT_EQ(root.GetInteger("sub"), 0);
    EXPECT_EQ(message(), "Illegal Type: sub is a dict");
    EXPECT_FALSE(root.GetBoolean("sub"));
    EXPECT_EQ(message(), "Type Mismatch: sub is a dict");
    EXPECT_FALSE(root.GetDate("sub").isValid());
    root.SetData("sub", "x");
    EXPECT_EQ(root.GetType("sub"), "dict");
    EXPECT_NE(root.child("sub"), nullptr);

    root.SetString("s", "x");
    // A string is never read as a boolean: the result is false, with a mismatch.
    EXPECT_FALSE(root.GetBoolean("s"));
    EXPECT_EQ(message(), "Type Mismatch: s is a string");
}

TEST_F(PlistDict, ChildrenAndArrays) {
    root.SetString("a", "x");
    // AddChild and AddArray refuse an existing key, compared without regard to case. child() on a
    // scalar returns null with the same child-exists message and leaves the value as it was.
    root.AddChild("a");
    EXPECT_EQ(message(), "Child exists: a already exists");
    EXPECT_FALSE(root.AddArray("A"));
    EXPECT_EQ(message(), "Array exists: A already exists");
    EXPECT_EQ(root.GetValue("a"), "x");
    EXPECT_EQ(root.child("a"), nullptr);
    EXPECT_EQ(message(), "Child exists: a already exists");

    // child creates a missing dict and returns the same node for any case of its name.
    auto prefs = root.child("Prefs");
    EXPECT_EQ(root.GetType("prefs"), "dict");
    EXPECT_EQ(root.child("PREFS"), prefs);
    prefs->AppendDict();
    EXPECT_EQ(message(), "Prefs is not an array");
    EXPECT_EQ(prefs->count(), 0);

    ASSERT_TRUE(root.AddArray("list"));
    auto list = root.child("list");
    // In an array, indexOf holds the index of the last appended element, and keys are the decimal
    // indexes "0" to "3"; nested arrays count as elements like any other.
    list->AppendArray();
    EXPECT_EQ(list->indexOf, 0);
    list->AppendString("a");
    list->AppendInteger(3);
    list->AppendArray();
    EXPECT_EQ(keysOf(*list), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(list->indexOf, 3);
    EXPECT_TRUE(list->index(3)->isArray);
}

TEST_F(PlistDict, RemoveRenumbersTheElementsBehind) {
    root.AddArray("list");
    auto list = root.child("list");
    for (int i = 0; i < 3; ++i)
        list->AppendDict();
    auto a = list->index(0), c = list->index(2);
    a->SetString("n", "A");
    c->SetString("n", "C");
    // Removing element 1 shifts the later element down, so c becomes "1" in its index, its key and
    // its own name.
    list->Remove(1);
    EXPECT_EQ(keysOf(*list), (QStringList{"0", "1"}));
    EXPECT_EQ(list->index(0), a);
    EXPECT_EQ(list->index(1), c);
    EXPECT_EQ(list->child("1"), c);
    EXPECT_EQ(c->name, "1");

    // Remove by key works in arrays too, and the removed node is detached, its parent null.
    list->Remove("0");
    EXPECT_EQ(list->index(0), c);
    EXPECT_EQ(c->AbsolutePath(), ":root:list:0");
    EXPECT_EQ(a->parent, nullptr);

    // An index past the end or below zero is refused with "Subscript out of range", and the array
    // keeps its one element.
    for (const int32_t out : {5, -1}) {
        list->Remove(out);
        EXPECT_EQ(message(), "Subscript out of range");
        EXPECT_EQ(list->count(), 1);
    }

    // In a dict a number is a key like any other.
    root.SetString("2010", "y");
    // On a dict, Remove with a numeric string removes that key; Remove with an integer is an array
    // operation and fails there.
    root.Remove("2010");
    EXPECT_FALSE(root.Exists("2010"));
    root.Remove(0);
    EXPECT_EQ(message(), "root is not an array");
    // Removing the list detaches it, so paths inside it now start at ":list".
    root.Remove("list");
    EXPECT_FALSE(root.Exists("list"));
    EXPECT_EQ(list->parent, nullptr);
    EXPECT_EQ(c->AbsolutePath(), ":list:0");
}

TEST_F(PlistDict, CopyMoveAndRename) {
    root.AddArray("list");
    root.child("list")->AppendString("x");
    root.child("list")->AppendString("y");
    auto d = root.child("d");
    // Copy makes a deep copy under the same key in the destination, and the source array keeps its
    // two elements.
    root.Copy("list", d.get());
    auto copied = d->child("list");
    ASSERT_TRUE(copied->isArray);
    EXPECT_EQ(copied->GetString("0"), "x");
    EXPECT_EQ(copied->GetString("1"), "y");
    EXPECT_EQ(root.child("list")->count(), 2);

    // An empty dict copies without error.
    root.AddChild("empty");
    root.Copy("empty", d.get());
    EXPECT_FALSE(doc->error);
    EXPECT_EQ(d->GetType("empty"), "dict");

    root.child("list")->AppendDict();
    // Copying an element into its own array appends it under the next index, "3".
    root.child("list")->Copy("2", root.child("list").get());
    EXPECT_EQ(keysOf(*root.child("list")), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(root.child("list")->GetType("3"), "dict");

    root.SetString("k", "v");
    // Move copies the entry and then removes the source.
    root.Move("k", d.get());
    EXPECT_FALSE(root.Exists("k"));
    EXPECT_EQ(d->GetString("k"), "v");

    d->SetInteger("n", 1);
    root.SetString("n", "text");
    // The copy onto the integer n in d fails with a mismatch, so the source string stays.
    root.Move("n", d.get());
    EXPECT_EQ(message(), "Type Mismatch: n is a integer");
    EXPECT_EQ(root.GetString("n"), "text") << "a move whose copy failed keeps its source";

    // A null destination is reported before the source key is checked.
    root.Move("missing", nullptr);
    EXPECT_EQ(message(), "Destination is nil");
    root.Move("missing", d.get());
    EXPECT_EQ(message(), "Source does not exist.");

    auto r = root.child("r");
    r->SetString("a", "1");
    r->SetString("c", "2");
    // Rename moves the entry to the end under its new name, and a name that already exists in any
    // case is refused.
    r->Rename("a", "b");
    EXPECT_EQ(keysOf(*r), (QStringList{"c", "b"}));
    r->Rename("b", "C");
    EXPECT_EQ(message(), "Key C already exists.");
    r->SetString("2010", "z");
    r->Rename("2010", "year");
    EXPECT_EQ(keysOf(*r), (QStringList{"c", "b", "year"}));

    root.AddArray("pqr");
    auto pqr = root.child("pqr");
    for (const char* s : {"p", "q", "r"})
        pqr->AppendString(s);
    // In an array, Rename takes the element out and appends it, renumbering the rest: p, q and r
    // become q, r and p, with p now under "2".
    pqr->Rename("0", "9");
    EXPECT_EQ(pqr->GetString("0") + pqr->GetString("1") + pqr->GetString("2"), "qrp");

    // Moving an entry onto itself changes nothing.
    root.Move("pqr", &root);
    EXPECT_EQ(root.child("pqr"), pqr);
}

TEST_F(PlistDict, CopyIntoItselfIsRefused) {
    // Copying a into itself, or moving it into its own child b, sets the error and changes
    // nothing: a keeps its keys and b stays empty.
    auto a = root.child("a");
    auto below = a->child("b");
    a->SetString("v", "1");
    root.Copy("a", a.get());
    EXPECT_TRUE(doc->error);
    root.Move("a", below.get());
    EXPECT_TRUE(doc->error);
    EXPECT_EQ(root.child("a"), a);
    EXPECT_EQ(keysOf(*a), (QStringList{"b", "v"}));
    EXPECT_EQ(below->count(), 0);
}

TEST_F(PlistDict, TextLists) {
    const QStringList three{"a", "b", "c"};
    root.AddChild("l");
    // SetList writes the items from the first to the last index inclusive as an array, so 0 to 2
    // gives three elements. A range past the list's end leaves the array as it was, and a last
    // index below the first empties it; 1 to 2 then stores b and c.
    root.SetList("l", three, 0, 2);
    auto l = root.child("l");
    ASSERT_TRUE(l->isArray);
    EXPECT_EQ(keysOf(*l), (QStringList{"0", "1", "2"}));
    root.SetList("l", three, 5, 9);
    EXPECT_EQ(root.child("l")->count(), 3);
    root.SetList("l", three, 0, -1);
    EXPECT_EQ(root.child("l")->count(), 0);
    root.SetList("l", three, 1, 2);

    QStringList got{"old"};
    // GetList replaces the output list, and a start of 1 puts one empty string before the
    // elements. A missing key is created as an empty dict and reads as an empty list.
    root.GetList("l", got, 0);
    EXPECT_EQ(got, (QStringList{"b", "c"}));
    root.GetList("l", got, 1);
    EXPECT_EQ(got, (QStringList{"", "b", "c"}));
    root.GetList("none", got, 0);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(root.GetType("none"), "dict");

    // A dict with keys of its own, or a single value, ends with an error.
    root.child("d")->SetString("x", "1");
    // The dict with a key of its own keeps that key after the failed read.
    root.GetList("d", got, 0);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(message(), "d is not an array");
    EXPECT_EQ(root.child("d")->count(), 1);
    root.SetString("s", "v");
    root.GetList("s", got, 0);
    EXPECT_TRUE(doc->error);

    root.AddArray("arr");
    auto arr = root.child("arr");
    arr->AppendString("first");
    // AppendList adds the given range as one nested array element.
    arr->AppendList({"x", "y"}, 0, 1);
    EXPECT_EQ(arr->index(1)->GetString("1"), "y");
    // Appending a list to a dict is refused like any other append.
    root.AppendList(three, 0, 2);
    EXPECT_EQ(message(), "root is not an array");
}

// A tree built by code may be far deeper than any file the reader takes. Run on
// a stack that nested calls, one per level, would overflow long before the
// bottom: every walk of the tree must keep its own list instead.
TEST(PlistDeepTree, EveryWalkEndsOnASmallStack) {
    // 5000 levels are run on a 128 KiB stack.
    constexpr int kDepth = 5000;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        PlistFiles files;
        auto doc = files.empty();
        plistDict* node = doc->root.get();
        // Each level gets n set to its level and a child d; the last d gets only k.
        for (int level = 0; level < kDepth; ++level) {
            node->SetInteger("n", level);
            node = node->child("d").get();
        }
        node->SetString("k", "bottom");
        plistDict* const bottom = node;
        // ":root" is five characters and each level adds ":d", so the path has 5 + 2 × 5000 =
        // 10005 characters.
        EXPECT_EQ(bottom->AbsolutePath().size(), 5 + 2 * kDepth);

        // Find reaches the bottom value, and FindNext finds nothing more until ClearSearch on the
        // root resets the search; then the same value is found again.
        ASSERT_TRUE(doc->Find("bottom"));
        EXPECT_EQ(doc->foundDict, bottom);
        EXPECT_FALSE(doc->FindNext("bottom"));
        doc->ClearSearch(doc->root.get());
        EXPECT_TRUE(doc->FindNext("bottom"));

        // Without indentation the text grows with the depth, not its square.
        QString text;
        QTextStream out(&text);
        doc->root->Write(out, -kDepth);
        out.flush();
        // Each level closes with one dict line, and the bottom string comes right before the 5000
        // closing lines.
        EXPECT_EQ(text.count("</dict>\n"), kDepth);
        EXPECT_TRUE(
            text.endsWith("<string>bottom</string>\n" + QString("</dict>\n").repeated(kDepth)));
        // dumpText writes each key n followed by a search marker, one pair per level.
        EXPECT_EQ(doc->root->dumpText(-kDepth).count("<key>n</key>\r<search/>\r"), kDepth);

        // The target "copy" is created before Copy runs. Walking the copy counts 5000 dicts before
        // the bottom value.
        doc->root->Copy("d", doc->root->child("copy").get());
        EXPECT_FALSE(doc->error) << doc->errorMessage.toStdString();
        plistDict* copied = doc->root->child("copy").get();
        int depth = 0;
        while (copied->GetType("d") == "dict") {
            // The top of the copy holds only d, and every level below it holds n and then d.
            EXPECT_EQ(keysOf(*copied), depth == 0 ? QStringList{"d"} : (QStringList{"n", "d"}));
            copied = copied->child("d").get();
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        EXPECT_EQ(copied->GetString("k"), "bottom");

        // Dropping a subtree, and the document with its tree.
        doc->root->Remove("copy");
        // Removing the copy and resetting doc free both deep trees on the same small stack.
        doc.reset();
    }));
    // The stack size must be set before start to take effect.
    thread->setStackSize(128 * 1024);
    thread->start();
    thread->wait();
}

} // namespace
