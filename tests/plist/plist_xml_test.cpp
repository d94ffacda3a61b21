/*
 * Tests the property-list XML reader and writer by round trips through files in a temporary
 * folder. Trees are built with the Set, Add and Append calls or read from a body that PlistFiles
 * puts after the opening dict, then compared as text. describe flattens a tree, written captures
 * one node's Write output, and RecordingClipboard catches what Dump sends. Refused input must
 * leave an empty tree and a file that Save does not overwrite, and nesting stops at
 * plistDict::kMaxReadDepth.
 */
#include <QTextStream>
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "plist_test_support.h"

namespace {

// The tree as one text: key=type:value, containers in brackets.
QString describe(const plistDict& node) {
    // Walks the entries by index, so the text follows the tree's own key order; array elements
    // appear under their index keys, e.g. "a=array[0=string:x, 1=dict[]]".
    QStringList parts;
    for (int i = 0; i < node.count(); ++i) {
        const QString key = node.types.keyAt(i);
        const QString type = node.types.valueAt(i);
        if (type == "dict" || type == "array") {
            // child is not const, so the cast lets describe take a const node; the key is known to
            // exist here because it came from keyAt.
            const auto child = const_cast<plistDict&>(node).child(key);
            parts << key + "=" + type + "[" + describe(*child) + "]";
        } else {
            parts << key + "=" + type + ":" + node.values.value(key);
        }
    }
    return parts.join(", ");
}

// Depth sets the leading tabs: depth 0 gives unindented lines, as WriterEscapesAndFormats expects,
// while Save starts top-level entries one tab in.
QString written(const plistDict& node, int depth = 1) {
    QString text;
    QTextStream out(&text);
    node.Write(out, depth);
    // The stream buffers, so without the flush the returned text could miss its tail.
    out.flush();
    return text;
}

// Installs itself as the clipboard service for its own lifetime and puts the previous service back
// on destruction, so each Dump lands in m_text instead of the system clipboard.
class RecordingClipboard : public clipboard::ClipboardService {
public:
    RecordingClipboard() { m_previous = clipboard::setService(this); }
    ~RecordingClipboard() override { clipboard::setService(m_previous); }
    QString text() override { return m_text; }
    void setText(const QString& text) override { m_text = text; }

private:
    clipboard::ClipboardService* m_previous;
    QString m_text;
};

// Entries are written in the order they were added, empty containers collapse to a self-closing
// tag, and data sits on its own indented line between its tags.
TEST(PlistXml, WritesOneElementPerLineInKeyOrder) {
    PlistFiles files;
    auto doc = files.empty();
    plistDict& root = *doc->root;
    root.SetString("Name", "Ad");
    root.SetBoolean("On", true);
    root.AddArray("Sizes");
    root.child("Sizes")->AppendInteger(10);
    root.child("Sizes")->AppendInteger(20);
    root.AddChild("Empty");
    root.SetData("Blob", "AAEC");
    doc->Save();
    EXPECT_EQ(files.read("new.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>Name</key>\n\t<string>Ad</string>\n"
              "\t<key>On</key>\n\t<true/>\n"
              "\t<key>Sizes</key>\n\t<array>\n\t\t<integer>10</integer>\n\t\t<integer>20</"
              "integer>\n\t</array>\n"
              "\t<key>Empty</key>\n\t<dict/>\n"
              "\t<key>Blob</key>\n\t<data>\n\tAAEC\n\t</data>\n"
              "</dict>\n"
              "</plist>\n");
}

// Values and types are set directly here to reach spellings the setters would not produce: "TRUE"
// is written as <true/>, while "yes" is written as <false/>.
TEST(PlistXml, WriterEscapesAndFormats) {
    PlistFiles files;
    auto doc = files.empty();
    plistDict& root = *doc->root;
    root.SetString("a<b & c", "1 < 2 & 3 > 0");
    root.values.set("flag", "TRUE");
    root.types.set("flag", "boolean");
    root.values.set("no", "yes");
    root.types.set("no", "boolean");
    root.AddArray("list");
    root.child("list")->AppendArray();
    EXPECT_EQ(written(root, 0),
              "<key>a&lt;b &amp; c</key>\n<string>1 &lt; 2 &amp; 3 &gt; 0</string>\n"
              "<key>flag</key>\n<true/>\n<key>no</key>\n<false/>\n"
              "<key>list</key>\n<array>\n\t<array/>\n</array>\n");
}

// Each body follows the opening dict that withBody writes, and each case gives the describe text
// expected from it. In data, lines are joined with their indentation dropped. CDATA is kept as
// written, and unknown element names are kept as their own type.
TEST(PlistXml, ReaderFormsGiveTheirEntries) {
    const std::pair<QByteArray, QString> cases[] = {
        {"</dict>\n</plist>\n", ""},
        {"<key>A</key>\r\n<string>B\r\nC</string>\r\n</dict>\r\n", "A=string:B\r\nC"},
        {"\t<key>A</key><string>B</string>\n</dict>\n", "A=string:B"},
        {"<key>s</key>\n<string></string>\n<key>i</key>\n<integer>7</integer>\n</dict>\n",
         "s=string:, i=integer:7"},
        {"<key>t</key>\n<true/>\n<key>f</key>\n<false/>\n</dict>\n",
         "t=boolean:true, f=boolean:false"},
        {"<key>m</key>\n<string>A\nB</string>\n</dict>\n", "m=string:A\nB"},
        {"<key>m</key>\n<string>\nA\n</string>\n</dict>\n", "m=string:\nA\n"},
        {"<key>d</key>\n\t<data>\n\tAAEC\n\tAwQ=\n\t</data>\n</dict>\n", "d=data:AAECAwQ="},
        {"<key>a</key>\n<array>\n<string>x</string>\n<dict/>\n<integer>2</integer>\n</array>\n</"
         "dict>\n",
         "a=array[0=string:x, 1=dict[], 2=integer:2]"},
        // Array elements are numbered by the elements found, not by lines.
        {"<key>a</key>\n<array>\n\n<string>x</string>\n<string>y\nz</string>\n<true/>\n</array>\n</"
         "dict>\n",
         "a=array[0=string:x, 1=string:y\nz, 2=boolean:true]"},
        // Entities and character references, also in keys; each decoded once.
        {"<key>x &amp; y</key>\n<string>&lt;a&gt; &amp;lt; &quot;q&quot; &apos;s&apos; &#65; & "
         "&c;</string>\n</dict>\n",
         "x & y=string:<a> &lt; \"q\" 's' A & &c;"},
        {"<key>Sm&#229;land</key>\n<string>&#xE5;&#XC5;</string>\n</dict>\n", "Småland=string:åÅ"},
        // Comments and processing instructions wherever they stand.
        {"<!-- c --><key>a</key><!-- c --><string>1</string><?pi x?>\n<!-- one\n<key>no</key>\ntwo "
         "-->\n"
         "<key>b</key>\n<string>x<!-- c -->y</string>\n<?pi\n?><!---->\n</dict>\n",
         "a=string:1, b=string:xy"},
        // Attributes are passed over, quoted ">" and "/" included.
        {"<key id=\"1\">a</key>\n<dict class='x > y /'>\n<key>t</key>\n<true />\n</dict >\n"
         "<key>s</key>\n<string\n lang=\"sv\">v</string>\n</dict>\n",
         "a=dict[t=boolean:true], s=string:v"},
        // Character data as written, beside decoded text.
        {"<key>c</key>\n<string><![CDATA[<a> &amp; ]]>&amp;<![CDATA[\n]]]></string>\n</dict>\n",
         "c=string:<a> &amp; &\n]"},
        {"<key>d</key>\n<data><![CDATA[AAEC]]></data>\n<key>e</key>\n<array><!-- none "
         "--></array>\n</dict>\n",
         "d=data:AAEC, e=array[]"},
        // A self-closing scalar is an empty value and reading goes on.
        {"<key>s</key>\n<string/>\n<key>n</key>\n<integer>1</integer>\n</dict>\n",
         "s=string:, n=integer:1"},
        // Spaces indent like tabs.
        {"  <key>A</key>\n  <dict>\n    <key>b</key>\n    <real>1.5</real>\n  </dict>\n</dict>\n",
         "A=dict[b=real:1.5]"},
        // A second container under one key replaces the first.
        {"<key>c</key>\n<dict>\n<key>x</key>\n<string>1</string>\n</dict>\n<key>c</key>\n<array/"
         ">\n</dict>\n",
         "c=array[]"},
        {"<key>c</key>\n<dict></dict>\n<key>n</key>\n<integer>1</integer>\n</dict>\n",
         "c=dict[], n=integer:1"},
        {"<key>u</key>\n<unknown>v</unknown>\n</dict>\n", "u=unknown:v"},
        // Text lines keep their own leading tabs and spaces.
        {"<key>m</key>\n<string>a\n\t b</string>\n</dict>\n", "m=string:a\n\t b"},
        // What follows the root's end is never read.
        {"</dict><what>\n<is this", ""},
    };
    // All cases share one file name, so each withBody call overwrites the previous body.
    PlistFiles files;
    for (const auto& [body, expected] : cases) {
        auto doc = files.withBody(body);
        EXPECT_EQ(describe(*doc->root), expected) << body.toStdString();
        EXPECT_FALSE(doc->error) << body.toStdString();
    }
}

// Each body lacks an end, mixes tags, puts text or markup where an entry should stand, or leaves a
// comment, attribute or tag unfinished.
TEST(PlistXml, TheReaderRefusesWhatItDoesNotUnderstand) {
    const QByteArray refused[] = {
        "",
        "<key>a</key>\n<string>1</string>\n",
        "<key>a</key>\n<dict>\n<key>b</key>\n<string>1</string>\n</dict>\n",
        "<key>a</key>\n<string>unfinished\n",
        "<key>a</key>\n<string>1</integer>\n</dict>\n",
        "<key>a</key>\n<array>\n</dict>\n</dict>\n",
        "<key>a</key>\n<string>x<b/>y</string>\n</dict>\n",
        "<key>a</key>\n<true>yes</true>\n</dict>\n",
        "text\n</dict>\n",
        "<key>a</key>\n<string>1</string>\n<!-- no end\n</dict>\n",
        "<key>a</key>\n<string>1</string>\n<![CDATA[x]]>\n</dict>\n",
        "<!DOCTYPE x>\n</dict>\n",
        "<key>a</key>\n<string x=\"1>\n</dict>\n",
        "<>\n</dict>\n",
        "</dict/>\n",
    };
    PlistFiles files;
    for (const QByteArray& body : refused) {
        auto doc = files.withBody(body, "refused.plist");
        // Taken after the failed read, so the check below proves that Save leaves a refused file's
        // bytes untouched even after the tree is changed.
        const QByteArray before = files.read("refused.plist");
        EXPECT_TRUE(doc->errorMessage.startsWith("Not a plist file: ")) << body.toStdString();
        EXPECT_EQ(doc->root->count(), 0) << body.toStdString();
        doc->root->SetString("k", "v");
        doc->Save();
        EXPECT_EQ(files.read("refused.plist"), before) << body.toStdString();
    }
}

TEST(PlistXml, NestingIsLimited) {
    // Each level adds one array under key k, so nested(n) puts n arrays below the root dict.
    const auto nested = [](int levels) {
        return QByteArray("<key>k</key>\n<array>\n").repeated(levels) +
               QByteArray("</array>\n").repeated(levels) + "</dict>\n";
    };
    PlistFiles files;
    // One level short of the limit still reads, and the innermost array is reachable two steps
    // down, holding one entry.
    auto deepest = files.withBody(nested(plistDict::kMaxReadDepth - 1));
    EXPECT_FALSE(deepest->error) << deepest->errorMessage.toStdString();
    EXPECT_EQ(deepest->root->child("k")->index(0)->count(), 1);
    auto deeper = files.withBody(nested(plistDict::kMaxReadDepth));
    // The expected line is 3 + 2 × 512 = 1027: withBody writes three lines before the body, and
    // each level takes two more, so this is the line of the last array's opening tag.
    EXPECT_EQ(deeper->errorMessage.toStdString(),
              "Not a plist file: containers nested deeper than 512 levels (line 1027)");
    EXPECT_EQ(deeper->root->count(), 0);
}

// Covers the values the writer must escape or keep exactly: markup characters, CR and LF, tabs, an
// empty string, negative and real numbers, a date and base64 data.
TEST(PlistXml, ATreeReadsBackAsWritten) {
    PlistFiles files;
    auto doc = files.empty("tree.plist");
    plistDict& root = *doc->root;
    root.SetString("amp & <tags>", "Tom & Jerry <3> &amp; \"åäö\"");
    root.SetString("lines", "one\r\ntwo\n\n\tthree\r");
    root.SetInteger("int", -42);
    root.SetReal("real", 3.25);
    root.SetBoolean("off", false);
    root.SetDate("date", QDateTime(QDate(2011, 12, 31), QTime(23, 59, 58)));
    root.SetData("data", "AAECAw==");
    root.SetString("empty", "");
    // Chained child calls on keys not yet present give dicts that can be filled at once, as the
    // round trip expects.
    root.child("sub")->child("deeper")->SetString("k", "v");
    root.AddArray("arr");
    auto arr = root.child("arr");
    arr->AppendString("x");
    arr->AppendDict();
    arr->index(1)->SetInteger("n", 1);
    arr->AppendArray();
    arr->AppendBoolean(true);
    doc->Save();

    // A second plist over the saved file; matching describe texts mean that nothing was lost or
    // changed on the way.
    plist again(files.path("tree.plist"));
    EXPECT_FALSE(again.error) << again.errorMessage.toStdString();
    EXPECT_EQ(describe(*again.root), describe(root));
}

// Dump of the whole document uses \r line ends and puts a <nosearch/> mark before each top-level
// value.
TEST(PlistXml, DumpsCarrySearchMarks) {
    RecordingClipboard board;
    PlistFiles files;
    auto doc = files.withBody(
        "<key>a</key>\n<string>x</string>\n<key>l</key>\n<array>\n<string>y</string>\n"
        "</array>\n</dict>\n</plist>\n");
    // Set before Dump to show that the document's Dump replaces the clipboard text.
    board.setText("before");
    doc->Dump();
    EXPECT_EQ(board.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<plist version=\"1.0\">\r<dict>\r"
              "\t<key>a</key>\r\t<nosearch/>\r\t<string>x</string>\r"
              "\t<key>l</key>\r\t<nosearch/>\r\t<array>\r\t\t<string>y</string>\r\t</array>\r"
              "</dict>\r</plist>\r");
    // After Find matches the string under key a, that entry's mark becomes <search/>.
    doc->Find("x");
    // Set before a node's Dump to show that it appends to the existing text rather than replacing
    // it.
    board.setText("kept ");
    // The array's element is dumped without a mark, so marks appear only under keys.
    doc->root->child("l")->Dump(0);
    EXPECT_EQ(board.text(), "kept <string>y</string>\r");
    doc->root->Dump(0);
    EXPECT_TRUE(board.text().contains("<key>a</key>\r<search/>\r"));
}

} // namespace
