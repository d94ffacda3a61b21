// The text box scripts of both page editors, line by line.
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "generation/text_box_script.h"
#include "model/ad_object.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "support/fake_script_host.h"
#include "support/locale_scope.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

// Writes decimals with a comma; the kPointLocale cases use a point.
const QLocale kSwedishLocale(QLocale::Swedish, QLocale::Sweden);

void setGeometry(zvAdObject& box, const QString& x, const QString& y, const QString& width,
                 const QString& height) {
    box.setX(x);
    box.setY(y);
    box.setWidth(width);
    box.setHeight(height);
}

// A component of -1 marks the colour as absent, as the checks below show for fills.
void setBackground(zvAdObject& box, double c, double m, double y, double k) {
    box.setBackgroundColorC(c);
    box.setBackgroundColorM(m);
    box.setBackgroundColorY(y);
    box.setBackgroundColorK(k);
}

void setFrame(zvAdObject& box, double c, double m, double y, double k, double width) {
    box.setFrameColorC(c);
    box.setFrameColorM(m);
    box.setFrameColorY(y);
    box.setFrameColorK(k);
    box.setFrameWIdth(width);
}

void setTextColour(zvAdObjectTextData& box, int32_t c, int32_t m, int32_t y, int32_t k) {
    box.setTextColorC(c);
    box.setTextColorM(m);
    box.setTextColorY(y);
    box.setTextColorK(k);
}

// An empty array when the file cannot be opened, which then fails the content check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Geometry texts read as the editor's number fields read them: a point or the
// locale's decimal mark.
TEST(TextBoxGeometry, PercentOfTheAdOrMillimetres) {
    const struct {
        const char* text;
        const QLocale* locale;
        double expected;
    } cases[] = {
        {"10", &kPointLocale, 10},       {"10%", &kPointLocale, 20},
        {"50%", &kPointLocale, 100},     {"12,5", &kSwedishLocale, 12.5},
        {"12.5", &kSwedishLocale, 12.5}, {"12,5", &kPointLocale, 12},
        {"12.5%", &kSwedishLocale, 25},  {"12,5%", &kSwedishLocale, 25},
        {"abc", &kPointLocale, 0},       {"x10%", &kPointLocale, 0},
        {"5%of", &kPointLocale, 10},     {"-10", &kPointLocale, -10},
    };
    // Percent values are taken of the 200 passed in, so "10%" is 20 and "12,5%" under the comma
    // locale is 25. Under the point locale "12,5" gives 12; a leading letter gives 0, while text
    // after a percent sign is ignored, so "5%of" is 10.
    for (const auto& c : cases) {
        LocaleScope locale(*c.locale);
        EXPECT_DOUBLE_EQ(textboxscript::geometryValue(c.text, 200), c.expected) << c.text;
    }
}

TEST(TextBoxGeometry, SizesAreAddedToTheComputedEdges) {
    LocaleScope locale(kPointLocale);
    zvAdObjectTextData box;
    setGeometry(box, "10%", "10", "50", "25%");
    // X and width are measured against the ad width 200, Y and height against its height 80.
    const textboxscript::Bounds bounds = textboxscript::boxBounds(box, 200, 80);
    // Left is 10% of 200 = 20 and right 20 + 50 = 70; top is 10 and bottom 10 + 25% of 80 = 30.
    EXPECT_DOUBLE_EQ(bounds.left, 20);
    EXPECT_DOUBLE_EQ(bounds.top, 10);
    EXPECT_DOUBLE_EQ(bounds.right, 70);
    EXPECT_DOUBLE_EQ(bounds.bottom, 30);
}

// A box in plain text on an ad 100 mm wide and 50 mm high.
class QuarkTextBox : public ::testing::Test {
protected:
    // The box sits at left 10, top 10% of 50 = 5, right 10 + 50% of 100 = 60 and bottom 5 + 20 =
    // 25, the bounds in kQuarkOpening.
    void SetUp() override {
        setGeometry(box, "10", "10%", "50%", "20");
        box.setText("Hej \"du\" \\ där");
        box.setTextItalic(true);
        box.setTextSize(12);
        // Magenta and yellow at 100, which the script sends as 65535 each.
        setTextColour(box, 0, 100, 100, 0);
        box.textColorShade = 100;
        box.setTextFont("Helvetica");
        box.track = -5;
        box.leading = 14;
        box.verticalJustification = 1;
        box.runaroundType = "object";
        box.outsetOver = 1.5;
        box.insetTop = 2;
        box.insetLeft = 3; // not sent with a single inset
        box.horizontalJustification = 1;
        // -1 in every background component: the box colour is set to "Ingen" rather than to a
        // colour spec.
        setBackground(box, -1, -1, -1, -1);
        setFrame(box, 0, 0, 0, 100, 0.5);
        box.FrameColorShade = 100;
    }

    // The index becomes the suffix of the colour spec names, "textcolor-2" and "framecolor-2" by
    // default.
    QStringList send(int32_t index = 2) {
        editor.scriptCreateObject(box, 100, 50, index);
        return host.lastLines();
    }
    // The lines that every box gets, from the vertical justification on.
    static QStringList boxSettings(const QStringList& lines) {
        // From the "try" just before the vertical justification line to the end; an empty list
        // when that line is missing or first.
        const qsizetype vertical =
            lines.indexOf("set vertical justification of mTempBox to centered");
        return vertical > 0 ? lines.mid(vertical - 1) : QStringList();
    }

    LocaleScope locale{kPointLocale};
    FakeScriptHost host;
    zvQuarkPageEditor editor;
    zvAdObjectTextData box;
};

// Bounds go top, left, bottom, right, each with three decimals; the delimiter lines come before
// the box is made.
const QStringList kQuarkOpening = {
    "tell application \"QuarkXPress\"",
    "set import styles to true",
    "set oldDelimiters to AppleScript's text item delimiters",
    "set AppleScript's text item delimiters to \":\"",
    "tell document 1",
    "set AppleScript's text item delimiters to oldDelimiters",
    "set mTempBox to make new text box at beginning with properties {bounds:{\"5.000\", "
    "\"10.000\", \"25.000\", \"60.000\"}}",
};

TEST_F(QuarkTextBox, PlainTextWithItsTypographyAndFrame) {
    // The text goes as an escaped literal, and each setting sits in its own try block, so one
    // setting the application rejects leaves the others applied.
    EXPECT_EQ(send(), (kQuarkOpening +
                       QStringList{
                           "set every text of mTempBox to \"Hej \\\"du\\\" \\\\ där\"",
                           "try",
                           "set style of every text style range of mTempBox to italic",
                           "end try",
                           "try",
                           "set size of every text style range of mTempBox to \"12.000\"",
                           "end try",
                           "make new color spec at beginning with properties "
                           "{name:\"textcolor-2\", CMYK color "
                           "value:{0, 65535, 65535, 0}} ",
                           "try",
                           "set color of every text style range of mTempBox to \"textcolor-2\"",
                           "set shade of every text style range of mTempBox to \"100.000\"",
                           "end try",
                           "try",
                           "set font of every text style range of mTempBox to \"Helvetica\"",
                           "end try",
                           "try",
                           "set track of every text of mTempBox to \"-5.000\"",
                           "end try",
                           "try",
                           "set relative leading of every paragraph of mTempBox to false",
                           "copy (coerce \"14.000pt\" to leading units) to mlead",
                           "set leading of every paragraph of mTempBox to mlead",
                           "end try",
                           "try",
                           "set vertical justification of mTempBox to centered",
                           "end try",
                           "try",
                           "set runaround of mTempBox to item runaround",
                           "set text outset of mTempBox to {\"1.50 pt\", \"0.00 pt\", \"0.00 "
                           "pt\", \"0.00 pt\"} ",
                           "end try",
                           "try",
                           "set multiple insets of mTempBox to false",
                           "set text inset of mTempBox to \"2.00 pt\"",
                           "end try",
                           "try",
                           "set justification of every story of mTempBox to centered",
                           "end try",
                           "set color of mTempBox to \"Ingen\"",
                           "make new color spec at beginning with properties "
                           "{name:\"framecolor-2\", CMYK color "
                           "value:{0, 0, 0, 65535}} ",
                           "set width of frame of mTempBox to \"0.500pt\"",
                           "set color of frame of mTempBox to \"framecolor-2\"",
                           "set shade of frame of mTempBox to \"100.000\"",
                           "end tell",
                           "end tell",
                       }));
    // The whole box goes as one script.
    EXPECT_EQ(host.scripts().size(), 1);
}

TEST_F(QuarkTextBox, BoldRelativeLeadingMultipleInsetsNoRunaroundAndABoxColour) {
    // Every number below is written with a comma, including the bounds read from the millimetre
    // texts.
    LocaleScope swedish(kSwedishLocale);
    box.setTextItalic(false);
    box.setTextBold(true);
    box.relativeLeading = true;
    box.leading = 2.5;
    box.insetsMulti = true;
    box.insetBottom = 1.25;
    box.runaroundType = "none runaround";
    // Codes 3 and 5 are out of range for vertical and horizontal justification and leave their try
    // blocks empty.
    box.verticalJustification = 3;
    box.horizontalJustification = 5;
    // Fractions of 65535 are rounded: 50% is 32767.5 and goes as 32768, 10% is 6553.5 and goes as
    // 6554.
    setBackground(box, 100, 0, 50, 10);
    box.backGroundColorShade = 40;
    box.setTextFont("My \"Font\"");
    // Index 0 names the specs "textcolor-0" and "boxcolor-0".
    const QStringList lines = send(0);
    // Millimetre texts are read and every number is written with the locale's mark.
    EXPECT_EQ(lines.at(6), "set mTempBox to make new text box at beginning with properties "
                           "{bounds:{\"5,000\", \"10,000\", \"25,000\", \"60,000\"}}");
    // Multiple insets go as top, left, bottom, right: 2, 3, 1.25, and the right inset, not set
    // here, at 0.
    const QStringList expectedMiddle = {
        "try",
        "set style of every text style range of mTempBox to bold",
        "end try",
        "try",
        "set size of every text style range of mTempBox to \"12,000\"",
        "end try",
        "make new color spec at beginning with properties {name:\"textcolor-0\", CMYK color "
        "value:{0, 65535, 65535, 0}} ",
        "try",
        "set color of every text style range of mTempBox to \"textcolor-0\"",
        "set shade of every text style range of mTempBox to \"100,000\"",
        "end try",
        "try",
        "set font of every text style range of mTempBox to \"My \\\"Font\\\"\"",
        "end try",
        "try",
        "set track of every text of mTempBox to \"-5,000\"",
        "end try",
        "try",
        "set relative leading of every paragraph of mTempBox to true",
        "copy (coerce \"2,500pt\" to leading units) to mlead",
        "set leading of every paragraph of mTempBox to mlead",
        "end try",
        "try",
        "end try",
        "try",
        "set runaround of mTempBox to none runaround",
        "set text outset of mTempBox to {\"1,50 pt\", \"0,00 pt\", \"0,00 pt\", \"0,00 pt\"} ",
        "end try",
        "try",
        "set multiple insets of mTempBox to true",
        "set text inset of mTempBox to {\"2,00 pt\", \"3,00 pt\", \"1,25 pt\", \"0,00 pt\"} ",
        "end try",
        "try",
        "end try",
        "make new color spec at beginning with properties {name:\"boxcolor-0\", CMYK color "
        "value:{65535, 0, 32768, 6554}} ",
        "set color of mTempBox to \"boxcolor-0\"",
        "set shade of mTempBox to \"40,000\"",
    };
    // Index 8 follows the opening and the text line; the comparison stops before the frame lines.
    EXPECT_EQ(lines.mid(8, expectedMiddle.size()), expectedMiddle);
}

TEST_F(QuarkTextBox, RunaroundAndJustificationNames) {
    // Runaround names are matched without regard to case: "OBJECT" and "item runaround" both give
    // item runaround, and an empty name gives none runaround.
    for (const char* runaround : {"item runaround", "OBJECT"}) {
        box.runaroundType = runaround;
        EXPECT_TRUE(send().contains("set runaround of mTempBox to item runaround")) << runaround;
    }
    box.runaroundType = "";
    EXPECT_TRUE(send().contains("set runaround of mTempBox to none runaround"));

    const char* const horizontal[] = {"left justified", "centered", "fully justified",
                                      "right justified", "force"};
    // Codes index the tables above, so code 4 gives "force".
    for (int code = 0; code < 5; ++code) {
        box.horizontalJustification = code;
        EXPECT_TRUE(send().contains(QString("set justification of every story of mTempBox to ") +
                                    horizontal[code]));
    }
    const char* const vertical[] = {"top justified", "centered", "bottom justified"};
    for (int code = 0; code < 3; ++code) {
        box.verticalJustification = code;
        EXPECT_TRUE(send().contains(QString("set vertical justification of mTempBox to ") +
                                    vertical[code]));
    }
}

TEST_F(QuarkTextBox, TextAndFrameWithoutColourSendNoColourLines) {
    // All four text components at -1 and one frame component at -1: neither colour is sent, but
    // the frame width still is.
    setTextColour(box, -1, -1, -1, -1);
    setFrame(box, 0, 0, -1, 0, 2);
    const QStringList lines = send();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("color spec")) << line.toStdString();
        EXPECT_FALSE(line.contains("set color of every text") || line.contains("shade of every"))
            << line.toStdString();
        EXPECT_FALSE(line.contains("of frame of") && !line.contains("width")) << line.toStdString();
    }
    const qsizetype size =
        lines.indexOf("set size of every text style range of mTempBox to \"12.000\"");
    // After the size line come its "end try" and an empty try block where the text colour would
    // be, then the font's "try".
    EXPECT_EQ(lines.mid(size + 1, 4), (QStringList{"end try", "try", "end try", "try"}));
    // Frame colour and shade are left out; the width, in points with three decimals, is the last
    // line before the closing tells.
    EXPECT_EQ(
        lines.mid(lines.size() - 3),
        (QStringList{"set width of frame of mTempBox to \"2.000pt\"", "end tell", "end tell"}));
}

TEST_F(QuarkTextBox, TaggedTextIsImportedFromTheTagsFile) {
    TempHome home;
    ScriptedDialogs dialogs;
    // The same text is sent plain first, so the tagged run can be compared with it.
    box.setText("<@Rubrik>Rea");
    const QStringList plain = send();
    box.setTaggedText(true);
    const QStringList lines = send();
    EXPECT_EQ(lines.mid(0, 7), kQuarkOpening);
    // Only the text line differs: the box settings after it match the plain run's.
    EXPECT_EQ(lines.mid(8), boxSettings(plain));
    const QString line = lines.at(7);
    ASSERT_TRUE(line.startsWith("set every text of mTempBox to alias {\"")) << line.toStdString();
    ASSERT_TRUE(line.endsWith("\"}"));
    // The file path is the first quoted part of the alias.
    const QString path = line.section('"', 1, 1);
    // The file stays where QuarkXPress read it, until the temporary folder is purged.
    const QByteArray bytes = readFile(path);
    QStringDecoder utf16(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    // The file's first two bytes are skipped and the rest read as UTF-16 big-endian: a
    // "<v8.00><e9>" header line, then the text as given.
    EXPECT_EQ(QString(utf16(bytes.mid(2))), "<v8.00><e9>\n<@Rubrik>Rea");
}

TEST_F(QuarkTextBox, TaggedTextWithoutATemporaryFolderMakesTheBoxWithoutText) {
    TempHome home;
    ScriptedDialogs dialogs;
    // A data folder that cannot be made: its parent is a file.
    QFile(home.path() + "/file").open(QIODevice::WriteOnly);
    // Points the data folder below a plain file, so the folder for the tags file cannot be made.
    qputenv("XDG_DATA_HOME", (home.path() + "/file/data").toUtf8());
    const QStringList plain = send();
    box.setTaggedText(true);
    // The text line is left out altogether; the opening and the settings are sent unchanged.
    EXPECT_EQ(send(), kQuarkOpening + boxSettings(plain));
}

// A frame on an ad 200 mm wide and 80 mm high.
class IndesignTextBox : public ::testing::Test {
protected:
    void SetUp() override {
        // On 200 by 80 mm: left 10% of 200 = 20, top 10, right 20 + 50 = 70, bottom 10 + 25% of 80
        // = 30, sent as geometric bounds top, left, bottom, right with one decimal.
        setGeometry(box, "10%", "10", "50", "25%");
        box.setText("Rea \"nu\"");
        box.setTextSize(10);
        box.setTextFont("Minion Pro");
        box.relativeLeading = true;
        // Leading 120 relative to size 10 is sent as an absolute "12".
        box.leading = 120;
        box.track = 25.5;
        setTextColour(box, 10, 20, 30, 40);
        // Cyan at -1 alone makes the fill the swatch "None".
        setBackground(box, -1, 0, 0, 0);
        // Every frame component at -1: the stroke weight goes as 0 and its colour as "None",
        // despite the width of 3.
        setFrame(box, -1, -1, -1, -1, 3);
        box.insetTop = 1;
        box.insetLeft = 2.5;
        box.insetBottom = 3;
        box.insetRight = 4;
        box.verticalJustification = 2;
        box.horizontalJustification = 4;
        // An over outset of -1 turns text wrap off, and outsetLeft is then not sent.
        box.outsetOver = -1;
        box.outsetLeft = 5;
    }

    QStringList send(int32_t index = 1) {
        editor.scriptCreateObject(box, 200, 80, index);
        return host.lastLines();
    }

    // Whatever the locale, every number has a point.
    LocaleScope locale{kSwedishLocale};
    FakeScriptHost host;
    zvIndesignEditor editor;
    zvAdObjectTextData box;
};

const QStringList kIndesignOpening = {
    "tell application \"Adobe InDesign CS5\"",
    "tell document 1",
    "set mTempBox to make text frame with properties {geometric bounds:{10.0,20.0,30.0,70.0}}",
};

// Shared closing: fill and stroke with no colour, the four insets as top, left, bottom, right,
// vertical code 2 as bottom align, and wrap off.
const QStringList kIndesignFrame = {
    "try",
    "set fill color of mTempBox to swatch \"None\"",
    "end try",
    "try",
    "set stroke weight of mTempBox to 0",
    "set stroke color of mTempBox to swatch \"None\"",
    "end try",
    "try",
    "set inset spacing of text frame preferences of mTempBox to {1, 2.5, 3, 4}",
    "end try",
    "try",
    "set vertical justification of text frame preferences of mTempBox to bottom align",
    "end try",
    "try",
    "set mTempOutset to text wrap preferences of mTempBox",
    "set text wrap mode of mTempOutset to none",
    "end try",
    "end tell",
    "end tell",
};

TEST_F(IndesignTextBox, PlainTextWithItsPropertiesNoFillNoStroke) {
    // Size and leading go without decimals and tracking as the plain number; the colour is made as
    // a CMYK swatch, and horizontal code 4 gives fully justified.
    EXPECT_EQ(send(), (kIndesignOpening +
                       QStringList{
                           "set every text of mTempBox to \"Rea \\\"nu\\\"\"",
                           "set mStory to parent story of properties of mTempBox",
                           "try",
                           "set point size of every character of mStory to \"10\"",
                           "end try",
                           "try",
                           "set applied font of paragraph 1 of mstory to \"Minion Pro\"",
                           "end try",
                           "try",
                           "set leading of paragraph 1 of mStory to \"12\"",
                           "end try",
                           "try",
                           "set tracking of every character of mStory to 25.5",
                           "end try",
                           "try",
                           "set mColor to make new color at beginning with properties {space:CMYK, "
                           "name:\"textcolor-1\", color value:{10,20, 30,40}, model:process}",
                           "set fill color of every character of mStory to \"textcolor-1\"",
                           "end try",
                           "try",
                           "set justification of every paragraph of mStory to fully justified",
                           "end try",
                       } +
                       kIndesignFrame));
}

TEST_F(IndesignTextBox, FillStrokeWrapAndAbsoluteLeading) {
    box.relativeLeading = false;
    box.leading = 14;
    // One text component at -1 sends the swatch "None" as the text fill.
    setTextColour(box, 0, 0, -1, 0);
    // A background of four zeros is a colour, unlike -1, so a swatch "boxcolor-0" is made.
    setBackground(box, 0, 0, 0, 0);
    setFrame(box, 12.5, 0, 0, 100, 0.75);
    // An over outset of 0, not -1, turns bounding box wrap on, with offsets over, left, under,
    // right of 0, 5, 1.5 and 0.
    box.outsetOver = 0;
    box.outsetUnder = 1.5;
    box.verticalJustification = 3;
    box.horizontalJustification = 5;
    const QStringList lines = send(0);
    // Absolute leading 14 goes unchanged.
    EXPECT_TRUE(lines.contains("set leading of paragraph 1 of mStory to \"14\""));
    const qsizetype tracking = lines.indexOf("set tracking of every character of mStory to 25.5");
    ASSERT_GT(tracking, 0);
    EXPECT_EQ(lines.mid(tracking + 1),
              (QStringList{
                  "end try",
                  "try",
                  "set fill color of every character of mStory to swatch \"None\"",
                  "end try",
                  "try",
                  "end try",
                  "try",
                  "set mBColor to make new color at beginning with properties {space:CMYK, "
                  "name:\"boxcolor-0\", color value:{0,0, 0,0}, model:process}",
                  "set fill color of mTempBox  to \"boxcolor-0\"",
                  "end try",
                  "try",
                  "set mfColor to make new color at beginning with properties {space:CMYK, "
                  "name:\"framecolor-0\", color value:{12.5,0, 0,100}, model:process}",
                  "set stroke color of mTempBox  to \"framecolor-0\"",
                  "set stroke alignment of mTempBox to inside alignment",
                  "set stroke weight of mTempBox to 0.75",
                  "end try",
                  "try",
                  "set inset spacing of text frame preferences of mTempBox to {1, 2.5, 3, 4}",
                  "end try",
                  "try",
                  "end try",
                  "try",
                  "set mTempOutset to text wrap preferences of mTempBox",
                  "set text wrap mode of mTempOutset to bounding box text wrap",
                  "set text wrap offset of mTempOutset to {0, 5, 1.5, 0}",
                  "end try",
                  "end tell",
                  "end tell",
              }));
}

TEST_F(IndesignTextBox, JustificationNames) {
    // The table differs from the Quark editor's: code 2 is "left justified" and code 4 "fully
    // justified".
    const char* const horizontal[] = {"left align", "center align", "left justified", "right align",
                                      "fully justified"};
    for (int code = 0; code < 5; ++code) {
        box.horizontalJustification = code;
        EXPECT_TRUE(send().contains(QString("set justification of every paragraph of mStory to ") +
                                    horizontal[code]));
    }
    const char* const vertical[] = {"top align", "center align", "bottom align"};
    for (int code = 0; code < 3; ++code) {
        box.verticalJustification = code;
        EXPECT_TRUE(send().contains(
            QString("set vertical justification of text frame preferences of mTempBox to ") +
            vertical[code]));
    }
}

// Reads the placed file while the script runs, as InDesign does.
class PlacingHost : public scripthost::ScriptHost {
public:
    // Decodes the script as Latin-1 and splits it at carriage returns; a place line's file is read
    // here, since it is removed once the run is over.
    QString run(const QByteArray& script) override {
        lines = QString::fromLatin1(script).split('\r');
        for (const QString& line : lines)
            if (line.startsWith("tell mTempBox to place \"")) {
                path = line.section('"', 1, 1);
                content = readFile(path);
            }
        return QString();
    }
    QStringList lines;
    QString path;
    QByteArray content;
};

TEST_F(IndesignTextBox, TaggedTextIsPlacedAndItsFileRemoved) {
    TempHome home;
    ScriptedDialogs dialogs;
    PlacingHost placing;
    // Scripts go to placing while this object lives.
    ScopedScriptHost installed(&placing);
    box.setTaggedText(true);
    box.setText("<ParaStyle:Rubrik>Rea");
    editor.scriptCreateObject(box, 200, 80, 1);
    // Tagged text replaces the text line with a place command naming the file as an alias; no
    // other line changes.
    EXPECT_EQ(placing.lines,
              (kIndesignOpening +
               QStringList{"tell mTempBox to place \"" + placing.path + "\" as alias"} +
               kIndesignFrame));
    // The file holds the text with its tags as given.
    EXPECT_EQ(placing.content, "<ParaStyle:Rubrik>Rea");
    // The file lies under the program folder of the temporary home and is gone once
    // scriptCreateObject returns.
    EXPECT_TRUE(placing.path.startsWith(home.programFolder()));
    EXPECT_FALSE(QFileInfo::exists(placing.path));
}

TEST_F(IndesignTextBox, TaggedTextWithoutATemporaryFolderMakesTheFrameWithoutText) {
    TempHome home;
    ScriptedDialogs dialogs;
    // A data folder that cannot be made: its parent is a file.
    QFile(home.path() + "/file").open(QIODevice::WriteOnly);
    qputenv("XDG_DATA_HOME", (home.path() + "/file/data").toUtf8());
    box.setTaggedText(true);
    // Without a folder the frame is made with no text line at all.
    EXPECT_EQ(send(), kIndesignOpening + kIndesignFrame);
}

TEST(TextBoxScripts, PictureAndRectangleFormsRunNothing) {
    FakeScriptHost host;
    zvAdObjectPictureData picture;
    zvAdObjectRectangleData rectangle;
    zvQuarkPageEditor quark;
    zvIndesignEditor indesign;
    for (zvPageEditor* editor :
         {static_cast<zvPageEditor*>(&quark), static_cast<zvPageEditor*>(&indesign)}) {
        // Neither editor builds a script for a picture or a rectangle; each returns an empty
        // string.
        EXPECT_EQ(editor->scriptCreateObject(picture), "");
        EXPECT_EQ(editor->scriptCreateObject(rectangle), "");
    }
    EXPECT_TRUE(host.scripts().isEmpty());
}

TEST(TextBoxScripts, TheRunNumbersTheBoxesByTheirPlaceAmongAllObjects) {
    LocaleScope locale(kPointLocale);
    QTemporaryDir target;
    FakeScriptHost host;
    // Every script is answered "\"OK\"", the answer the standIn tests expect from
    // scriptMakeDocument.
    host.setDefaultAnswer("\"OK\"");
    zvAdObjectSet set;
    set.name = "Kampanj";
    set.nameMask = "a<W#>";
    set.path = target.path();
    set.editorType = "QuarkXPress 8.xx";
    set.createAd = true;
    set.minHeight = set.maxHeight = 50;
    set.adWidths = {100};
    set.editor = std::make_shared<zvQuarkPageEditor>();
    // The picture takes index 0, so the two boxes are numbered 1 and 2 by their place among all
    // objects.
    set.appendObject(std::make_shared<zvAdObjectPictureData>());
    set.appendTextObject(std::make_shared<zvAdObjectTextData>());
    set.appendTextObject(std::make_shared<zvAdObjectTextData>());
    set.generateAds(0);
    // The document, two boxes, the save.
    ASSERT_EQ(host.scripts().size(), 4);
    // The first box's script names its text colour with index 1, and the second box's script names
    // its frame colour with index 2.
    EXPECT_TRUE(host.lines(1).join('\n').contains("\"textcolor-1\""));
    EXPECT_TRUE(host.lines(2).join('\n').contains("\"framecolor-2\""));
}

} // namespace
