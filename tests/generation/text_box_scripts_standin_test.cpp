// The text box scripts of both builders carried out by the layout-application
// stand-in: the boxes land in the front document and the EPS file draws them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "platform/layout_standin.h"
#include "support/fake_script_host.h"
#include "support/locale_scope.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

// Writes decimals with a comma.
const QLocale kSwedishLocale(QLocale::Swedish, QLocale::Sweden);

// Pairs the application name that standIn files documents under with a factory for the matching
// editor.
struct Builder {
    const char* application;
    std::shared_ptr<zvPageEditor> (*make)();
};

const Builder kBuilders[] = {
    {"QuarkXPress", [] { return std::shared_ptr<zvPageEditor>(new zvQuarkPageEditor); }},
    {"Adobe InDesign CS5", [] { return std::shared_ptr<zvPageEditor>(new zvIndesignEditor); }},
};

class TextBoxesInStandIn : public ::testing::TestWithParam<Builder> {
protected:
    // On the 100 by 50 mm ad: left 10, top 10% of 50 = 5, right 10 + 50% of 100 = 60, bottom 5 +
    // 20 = 25, the edges the first test checks.
    void SetUp() override {
        box.setX("10");
        box.setY("10%");
        box.setWidth("50%");
        box.setHeight("20");
        // Holds a percent sign, double quotes and a backslash, each of which the script or the EPS
        // text has to escape.
        box.setText("Rea (50%) \"nu\" \\ i dag");
        box.setTextSize(14);
        box.setTextFont("Helvetica");
        box.leading = 16;
        box.setFrameColorK(100);
        box.setFrameWIdth(2);
        // A background of -1 in every component gives a box with no fill, as the first test
        // expects.
        for (auto set : {&zvAdObject::setBackgroundColorC, &zvAdObject::setBackgroundColorM,
                         &zvAdObject::setBackgroundColorY, &zvAdObject::setBackgroundColorK})
            (box.*set)(-1);
        box.backGroundColorShade = box.FrameColorShade = box.textColorShade = 100;
        box.outsetOver = -1;
    }

    // Makes an ad 100 mm wide and 50 mm high and the box on it; answers the
    // front document as it then is.
    StandInDocument makeAd() {
        EXPECT_EQ(editor->scriptMakeDocument("", "", "50", "100"), "\"OK\"");
        // The box at index 0 on an ad 100 wide and 50 high; the tests expect an empty result.
        scriptResult = editor->scriptCreateObject(box, 100, 50, 0);
        const QList<StandInDocument> open = standIn.documents(GetParam().application);
        // The first document standIn lists is taken as the front one; an empty document when none
        // is open makes the box count checks fail.
        return open.isEmpty() ? StandInDocument() : open.first();
    }

    QByteArray saveEps() {
        const QString path = dir.path() + "/ad";
        EXPECT_EQ(editor->scriptSaveEps(path, true, false), "");
        QFile file(path + ".eps");
        // An empty array when the save wrote no file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    LocaleScope locale{kPointLocale};
    TempHome home;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    LayoutStandIn standIn;
    // Declared after standIn, so the host goes out of scope before standIn is destroyed.
    ScopedScriptHost host{&standIn};
    std::shared_ptr<zvPageEditor> editor = GetParam().make();
    zvAdObjectTextData box;
    QString scriptResult;
};

TEST_P(TextBoxesInStandIn, TheBoxLandsInTheFrontDocumentWithItsTextAndFrame) {
    const StandInDocument document = makeAd();
    EXPECT_EQ(scriptResult, "");
    ASSERT_EQ(document.textBoxes.size(), 1);
    const StandInTextBox& made = document.textBoxes.first();
    EXPECT_DOUBLE_EQ(made.top, 5);
    EXPECT_DOUBLE_EQ(made.left, 10);
    EXPECT_DOUBLE_EQ(made.bottom, 25);
    EXPECT_DOUBLE_EQ(made.right, 60);
    // The double quote and the backslash reach the box through the escaped literal.
    EXPECT_EQ(made.text, "Rea (50%) \"nu\" \\ i dag");
    EXPECT_EQ(made.font, "Helvetica");
    EXPECT_DOUBLE_EQ(made.size, 14);
    EXPECT_DOUBLE_EQ(made.leading, 16);
    EXPECT_DOUBLE_EQ(made.frameWidth, 2);
    ASSERT_TRUE(made.frameColor.has_value());
    // Colour components arrive as fractions: a K of 100 becomes 1.
    EXPECT_DOUBLE_EQ(made.frameColor->k, 1);
    EXPECT_FALSE(made.fill.has_value());
}

TEST_P(TextBoxesInStandIn, TheEpsDrawsTheTextAndTheFrame) {
    box.setText("Rea (50%) \\ i dag\rVälkommen");
    makeAd();
    const QByteArray eps = saveEps();
    // 10 and 60 mm from the left, 25 and 5 mm from the top of a page 50 mm high.
    const QByteArray frame = "newpath 28.346 70.866 moveto 170.079 70.866 lineto 170.079 127.559 "
                             "lineto 28.346 127.559 lineto closepath";
    // Points are millimetres times 72/25.4: 10 mm is 28.346 and 60 mm is 170.079, and the edges 25
    // and 5 mm from the top sit 25 and 45 mm above the bottom, at 70.866 and 127.559.
    EXPECT_TRUE(eps.contains("2.000 setlinewidth\n0.0000 0.0000 0.0000 1.0000 setcmykcolor\n" +
                             frame + " stroke\n"))
        << eps.constData();
    // The text is clipped to the same frame path, and the font is set at the box's size of 14.
    EXPECT_TRUE(eps.contains(frame + " clip newpath\n14.000 /Helvetica vnlfont\n"));
    // The first baseline one size under the top, the next one leading further.
    EXPECT_TRUE(eps.contains("28.346 113.559 moveto (Rea \\(50%\\) \\\\ i dag) show\n"))
        << eps.constData();
    // The text's bytes are in Mac Roman, which the font's encoding reads.
    EXPECT_TRUE(eps.contains("28.346 97.559 moveto (V\\212lkommen) show\n"));
}

// Typographic marks that Latin-1 lacks reach the EPS file as their own Mac
// Roman bytes through either application's script.
TEST_P(TextBoxesInStandIn, TheEpsCarriesTheTextsMacRomanCharacters) {
    box.setText("Hej – “vår” …");
    makeAd();
    const QByteArray eps = saveEps();
    // Each character the test names is written as an octal escape of its byte.
    EXPECT_TRUE(eps.contains("(Hej \\320 \\322v\\214r\\323 \\311) show\n")) << eps.constData();
}

TEST_P(TextBoxesInStandIn, ANumberWrittenInExponentFormIsRead) {
    // InDesign's tracking goes as the plain number "1e+05".
    box.track = 100000;
    const StandInDocument document = makeAd();
    // An empty result and a size of 14 show the rest of the script still ran with the large
    // tracking.
    EXPECT_EQ(scriptResult, "");
    ASSERT_EQ(document.textBoxes.size(), 1);
    EXPECT_DOUBLE_EQ(document.textBoxes.first().size, 14);
}

TEST_P(TextBoxesInStandIn, TaggedTextComesFromItsFileWithoutTags) {
    box.setTaggedText(true);
    box.setText("<ParaStyle:Rubrik>Rea<ParaStyle:>\nnu");
    const StandInDocument document = makeAd();
    ASSERT_EQ(document.textBoxes.size(), 1);
    // Only the text between the tags reaches the box, with its newline kept.
    EXPECT_EQ(document.textBoxes.first().text, "Rea\nnu");
    EXPECT_TRUE(saveEps().contains("(Rea) show"));
}

TEST_P(TextBoxesInStandIn, ABoxWithoutAnyColourIsMadeWithEverySetting) {
    // Under a comma locale, "12,5" below must still give a left edge of 12.5.
    LocaleScope swedish(kSwedishLocale);
    for (auto set : {&zvAdObjectTextData::setTextColorC, &zvAdObjectTextData::setTextColorM,
                     &zvAdObjectTextData::setTextColorY, &zvAdObjectTextData::setTextColorK})
        (box.*set)(-1);
    box.setFrameColorC(-1);
    // Text colour at -1 in each component, a frame component at -1 and a zero frame width still
    // leave a box made with every other setting.
    box.setFrameWIdth(0);
    box.setBackgroundColorC(20);
    box.setBackgroundColorM(0);
    box.setBackgroundColorY(0);
    box.setBackgroundColorK(0);
    box.setX("12,5");
    const StandInDocument document = makeAd();
    EXPECT_EQ(scriptResult, "");
    ASSERT_EQ(document.textBoxes.size(), 1);
    const StandInTextBox& made = document.textBoxes.first();
    EXPECT_DOUBLE_EQ(made.left, 12.5);
    ASSERT_TRUE(made.fill.has_value());
    // A cyan of 20 arrives as 0.2.
    EXPECT_NEAR(made.fill->c, 0.2, 1e-4);
    EXPECT_EQ(made.text, "Rea (50%) \"nu\" \\ i dag");
}

INSTANTIATE_TEST_SUITE_P(Builders, TextBoxesInStandIn, ::testing::ValuesIn(kBuilders),
                         [](const auto& instance) {
                             // The first five letters name the instances, "Quark" and "Adobe".
                             return std::string(instance.param.application).substr(0, 5);
                         });

// generateAds drives a whole run: the picture object draws nothing here, both text boxes land in
// one document, and it is saved as annons.eps after nameMask.
TEST(TextBoxesInStandInRun, AnAdOfAPictureAndTwoBoxesShowsBothTexts) {
    LocaleScope locale(kPointLocale);
    QTemporaryDir target;
    LayoutStandIn standIn;
    ScopedScriptHost host(&standIn);
    zvAdObjectSet set;
    set.name = "Kampanj";
    set.nameMask = "annons";
    set.path = target.path();
    set.editorType = "QuarkXPress 8.xx";
    set.createAd = true;
    set.minHeight = set.maxHeight = 50;
    set.adWidths = {100};
    set.editor = std::make_shared<zvQuarkPageEditor>();
    set.appendObject(std::make_shared<zvAdObjectPictureData>());
    for (const char* text : {"Första", "Andra"}) {
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setX("0");
        box->setY("0");
        box->setWidth("100%");
        box->setHeight("100%");
        box->setTextSize(12);
        box->textColorShade = 100;
        box->setText(text);
        set.appendTextObject(box);
    }
    set.generateAds(0);
    QFile file(target.path() + "/annons.eps");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray eps = file.readAll();
    EXPECT_TRUE(eps.contains("(F\\232rsta) show")) << eps.constData();
    EXPECT_TRUE(eps.contains("(Andra) show"));
    // The boxes are drawn in the order they were appended.
    EXPECT_LT(eps.indexOf("(F\\232rsta)"), eps.indexOf("(Andra)"));
    // No document is left open in standIn after the run.
    EXPECT_TRUE(standIn.documents("QuarkXPress").isEmpty());
}

} // namespace
