// The import of the front document's text boxes, through a real page editor
// whose scripts a fake script host answers.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "generation/quark_page_editor.h"
#include "generation/text_box_import.h"
#include "model/ad_object_text.h"
#include "support/fake_script_host.h"
#include "support/locale_scope.h"
#include "support/scripted_dialogs.h"

namespace {

// Expected first on every import: the first test finds it shown before any script had run.
const QString kOnlyText = "Programmet stödjer ännu enbart textblock. Bildblock ignoreras.";
// Expected only when the bounds answer is refused, as a second message after kOnlyText.
const QString kNoPageSize =
    "Det gick inte att läsa dokumentets sidstorlek. Höjder och bredder är oförändrade.";

// Records, with each message, how many scripts had run before it.
class CountingDialogs : public ScriptedDialogs {
public:
    // Keeps a reference, so the host must outlive these dialogs; the fixture declares host before
    // dialogs for that reason.
    explicit CountingDialogs(const FakeScriptHost& host) : m_host(host) {}
    void showMessage(const QString& title, const QString& message) override {
        // Counted before the message is passed on, so each entry is the number of scripts already
        // run.
        scriptsBefore << m_host.scripts().size();
        ScriptedDialogs::showMessage(title, message);
    }
    QList<qsizetype> scriptsBefore;

private:
    const FakeScriptHost& m_host;
};

// What each script the host was given asks for, told by its lines.
QStringList asked(const FakeScriptHost& host) {
    static const QRegularExpression box("text box (\\d+) of page 1");
    QStringList operations;
    for (qsizetype i = 0; i < host.scripts().size(); ++i) {
        // Tested in this order, so a script counts as a properties request only when it holds none
        // of the other phrases; bounds and count scripts name no box, and a failed match captures
        // an empty string.
        const QString script = host.lines(i).join('\n');
        if (script.contains("page width"))
            operations << "bounds";
        else if (script.contains("number of text boxes"))
            operations << "count";
        else if (script.contains("every text of mBox"))
            operations << "text " + box.match(script).captured(1);
        else
            operations << "properties " + box.match(script).captured(1);
    }
    return operations;
}

struct TextBoxImport : ::testing::Test {
    FakeScriptHost host;
    CountingDialogs dialogs{host};
    zvQuarkPageEditor editor;
};

TEST_F(TextBoxImport, ThePageSizeAndTheTextBoxesLastFirst) {
    // The boxes' numbers are written with the locale's decimal mark: a point here.
    const LocaleScope locale(QLocale::c());
    // The width keeps its fraction as 210.5, while the height comes back as 297 without its
    // fraction, as the checks below expect.
    host.answer("210,5:297,5");
    host.answer("3");
    // Each answer is key and value pairs split by the <#nl#> and <#br#> markers; box 3 is a text
    // box, so its text is asked for next.
    host.answer("Type<#br#>textbox<#nl#>X<#br#>12<#nl#>TextFont<#br#>Futura<#nl#>"
                "Justification<#br#>centered");
    host.answer("Pris");
    // Box 2 is a picture box: only its properties are asked for, and it yields no box.
    host.answer("Type<#br#>picturebox<#nl#>X<#br#>5");
    // Spaces and case around the type are ignored, so box 1 still counts as a text box.
    host.answer(" TYPE <#br#> TextBox <#nl#>Y<#br#>4");
    host.answer("Rubrik");

    const textboximport::Document document = textboximport::importFrontDocument(editor, 7);

    EXPECT_EQ(dialogs.messages(), QStringList{kOnlyText});
    EXPECT_EQ(dialogs.scriptsBefore, QList<qsizetype>{0});
    EXPECT_EQ(asked(host), (QStringList{"bounds", "count", "properties 3", "text 3", "properties 2",
                                        "properties 1", "text 1"}));
    EXPECT_TRUE(document.pageSizeRead);
    EXPECT_EQ(document.pageWidth, 210.5);
    EXPECT_EQ(document.pageHeight, 297);
    ASSERT_EQ(document.boxes.size(), 2);
    // Boxes come back in the order asked, from the highest box number down.
    const zvAdObjectTextData& last = *document.boxes.at(0);
    EXPECT_EQ(last.text(), "Pris");
    // A number property is written with three decimals and the locale's point, so 12 becomes
    // "12.000".
    EXPECT_EQ(last.X(), "12.000");
    EXPECT_EQ(last.textFont(), "Futura");
    EXPECT_EQ(last.horizontalJustification, 1);
    EXPECT_EQ(document.boxes.at(1)->text(), "Rubrik");
    EXPECT_EQ(document.boxes.at(1)->Y(), "4.000");
    for (const auto& box : document.boxes)
        EXPECT_EQ(box->getAdSetId(), 7);
}

TEST_F(TextBoxImport, APageSizeIsReadOnlyAsTwoNumbersAboveZero) {
    const struct {
        const char* bounds;
        bool read;
        double width;
        int32_t height;
    } cases[] = {
        {"210:297", true, 210, 297},
        {"210,5:297,9", true, 210.5, 297},
        {"148.5:210.4", true, 148.5, 210},
        {"", false, 0, 0},
        {"210", false, 0, 0},
        {"A4:stående", false, 0, 0},
        {"0:297", false, 0, 0},
        {"210:0,5", false, 0, 0},
        {":297", false, 0, 0},
        {"210:", false, 0, 0},
        {"inf:297", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounds);
        // The fixture's dialogs are shared by every case, so both of their lists are emptied
        // first.
        dialogs.clear();
        dialogs.scriptsBefore.clear();
        host.answer(c.bounds);
        // A count of 0 ends each import after two scripts.
        host.answer("0");
        const textboximport::Document document = textboximport::importFrontDocument(editor, 0);
        EXPECT_EQ(document.pageSizeRead, c.read);
        EXPECT_EQ(document.pageWidth, c.width);
        EXPECT_EQ(document.pageHeight, c.height);
        if (c.read) {
            EXPECT_EQ(dialogs.messages(), QStringList{kOnlyText});
        } else {
            EXPECT_EQ(dialogs.messages(), (QStringList{kOnlyText, kNoPageSize}));
            // Told once the page size has come, before the boxes are asked for.
            EXPECT_EQ(dialogs.scriptsBefore.at(1), host.scripts().size() - 1);
        }
    }
}

TEST_F(TextBoxImport, TheBoxCountIsCappedAndABrokenOneGivesNoBoxes) {
    const std::pair<const char*, int32_t> cases[] = {
        {"2", 2}, {"250000", 1000}, {"-4", 0}, {"", 0}, {"zwei", 0}};
    for (const auto& [count, boxes] : cases) {
        SCOPED_TRACE(count);
        FakeScriptHost caseHost;
        caseHost.answer("210:297");
        caseHost.answer(count);
        // Every box answers as a text box, so each costs a properties and a text script: 1000
        // boxes mean 2002 scripts with the two leading ones.
        caseHost.setDefaultAnswer("Type<#br#>textbox");
        const textboximport::Document document = textboximport::importFrontDocument(editor, 0);
        EXPECT_EQ(document.boxes.size(), boxes);
        const QStringList operations = asked(caseHost);
        EXPECT_EQ(operations.size(), 2 + 2 * boxes);
        if (boxes > 0) {
            EXPECT_EQ(operations.at(2), QString("properties %1").arg(boxes));
        }
    }
}

} // namespace
