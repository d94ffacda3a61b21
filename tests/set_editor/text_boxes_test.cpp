/*
 * Tests the set editor's text-box rows, its adding, editing and deleting of text boxes, and its
 * import of boxes from a page editor's document. The fixture installs a page-editor factory that
 * records each requested editor type and always returns the one DocumentPageEditor. That editor's
 * canned bounds, count, properties and texts stand for the document, and its asked list records
 * the order of the queries. The destructor puts the previous factory back. Modal ad-object editors
 * are answered before the click that opens them, and storedSet saves a set so that open and delete
 * tests work on stored rows.
 */
#include <QMap>

#include "generation/page_editor_factory.h"
#include "model/ad_object_text.h"
#include "model/misc.h"
#include "object_editor/frm_new_ad_object.h"
#include "object_editor/styled_text_area.h"
#include "set_editor_fixture.h"
#include "support/fake_page_editor.h"

namespace {

// A page editor with a document of canned answers; records what was asked.
class DocumentPageEditor : public FakePageEditor {
public:
    QString scriptGetDocumentBounds() override {
        asked << "bounds";
        return bounds;
    }
    QString scriptGetTextBoxCount() override {
        asked << "count";
        return count;
    }
    // A box without an entry answers a text box at X 0, so a test lists only the boxes that
    // differ.
    QString scriptGetTextBoxProperties(int32_t box) override {
        asked << QString("properties %1").arg(box);
        return properties.value(box, "Type<#br#>textbox<#nl#>X<#br#>0");
    }
    // A box without an entry answers the empty QString that QMap::value gives for a missing key.
    QString scriptGetText(int32_t box) override {
        asked << QString("text %1").arg(box);
        return texts.value(box);
    }

    // The first number is read as the page width and the second as the height; the import test
    // turns "210,5:297,5" into a width of 210.5 and heights of 297.
    QString bounds = "210:297";
    // With a count of "0" an import adds no boxes, so only the page size matters.
    QString count = "0";
    QMap<int32_t, QString> properties;
    QMap<int32_t, QString> texts;
    QStringList asked;
};

// Every page editor the import asks for is the one document above.
class TextBoxes : public SetEditor {
protected:
    // setFactory answers the factory it replaces, which is kept so the destructor can put it back.
    // The lambda captures this, so it must not outlive the fixture.
    TextBoxes()
        : m_previous(pageeditors::setFactory([this](const QString& type) {
              editorTypes << type;
              return document;
          })) {}
    // The previous factory is restored before the members go, because the installed lambda refers
    // to document and editorTypes.
    ~TextBoxes() override { pageeditors::setFactory(std::move(m_previous)); }

    // A text box with only its text set and no set id, as in a set that has not been saved.
    static std::shared_ptr<zvAdObjectTextData> box(const QString& text) {
        auto made = std::make_shared<zvAdObjectTextData>();
        made->setText(text);
        return made;
    }
    // The next ad object editor gets the text and is closed by OK or Cancel.
    static void answerObject(const QString& text, bool ok = true) {
        // Button 1 is OK and button 0 is Cancel, as in every zvOkControl used by these tests.
        whenModal([text, ok](QWidget* modal) {
            auto* editor = qobject_cast<frmNewAdObject*>(modal);
            ASSERT_NE(editor, nullptr) << "no ad object editor";
            editor->txtText()->setPlainText(text);
            editor->zvOkControl1()->btnUserChoice(ok ? 1 : 0)->click();
        });
    }
    // The index counts every object in the set, pictures included. A non-text object yields a
    // readable value, so a comparison fails instead of dereferencing null.
    static QString textOf(const zvAdObjectSet& set, int32_t index) {
        auto text = std::dynamic_pointer_cast<zvAdObjectTextData>(set.getAdObject(index));
        return text ? text->text() : "(not a text box)";
    }
    // Saves a set with one text box per text and answers its id for openSet, so a test can work on
    // rows that are already in the database.
    int32_t storedSet(const QList<QString>& texts) {
        zvAdObjectSet set;
        set.name = "Lagrad";
        set.nameMask = "<N>";
        set.path = folder("ut");
        set.createAd = true;
        set.minHeight = set.maxHeight = 100;
        for (const QString& text : texts)
            set.appendTextObject(box(text));
        EXPECT_TRUE(set.saveNew());
        return set.getId();
    }

    // Shared, so every editor the factory hands out is this same object with its canned answers
    // and record.
    std::shared_ptr<DocumentPageEditor> document = std::make_shared<DocumentPageEditor>();
    QStringList editorTypes;

private:
    pageeditors::Factory m_previous;
};

// Up to 31 characters show whole. Longer text is cut to 29 characters plus "...", and a character
// counts as one whether it takes one code unit or two. For example, 28 'c' plus one two-unit
// character plus "ddd" is 32 characters, so it keeps the 28 'c' and the whole wide character.
TEST_F(TextBoxes, RowsShowTheTextCutAfterWholeCharactersWithBreaksAsBlanks) {
    frmNewAd& w = createSet();
    const QString thirtyOne(31, 'a');
    const QString thirtyTwo = QString(29, 'b') + "cde";
    // A character outside the basic plane is two code units: it is never split.
    const QString wide = QString(28, 'c') + QString::fromUtf8("\xF0\x9F\x98\x80") + "ddd";
    const std::pair<QString, QString> cases[] = {
        {"", "Textobjekt ()"},
        {thirtyOne, "Textobjekt (" + thirtyOne + ")"},
        {thirtyTwo, "Textobjekt (" + QString(29, 'b') + "...)"},
        {wide, "Textobjekt (" + QString(28, 'c') + QString::fromUtf8("\xF0\x9F\x98\x80") + "...)"},
        {"Rad ett\r\nRad två\nRad tre\rfyra", "Textobjekt (Rad ett Rad två Rad tre fyra)"},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c", "Textobjekt (a b c)"},
    };
    // The rows come out in the same order as the boxes, so the expected list is built from the
    // same cases.
    for (const auto& [text, row] : cases)
        w.AdSet->appendTextObject(box(text));
    w.updateObjects();
    QStringList expected;
    for (const auto& [text, row] : cases)
        expected << row;
    EXPECT_EQ(rowTexts(w.listObjects()), expected);
    // Only the row turns breaks into blanks; the stored text keeps each \r\n, \n and \r as given.
    EXPECT_EQ(textOf(*w.AdSet, 4), "Rad ett\r\nRad två\nRad tre\rfyra");
}

TEST_F(TextBoxes, AddAppendsTheNewBoxUnderTheSetAndCancelAddsNothing) {
    frmNewAd& w = openSet(storedSet({"Första"}));
    answerObject("Ny rad");
    w.btnAddWidth1()->click();
    ASSERT_EQ(w.AdSet->getAdObjectCount(), 2);
    EXPECT_EQ(textOf(*w.AdSet, 1), "Ny rad");
    // The new box is tied to the set it was added under.
    EXPECT_EQ(w.AdSet->getAdObject(1)->getAdSetId(), w.AdSet->getId());
    EXPECT_EQ(rowTexts(w.listObjects()),
              (QStringList{"Textobjekt (Första)", "Textobjekt (Ny rad)"}));

    answerObject("Ångrad", false);
    w.btnAddWidth1()->click();
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 2);

    // OK stores the added box with the set.
    pressOk(w);
    // The joined messages are printed only on failure, to show what was reported instead.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();
    EXPECT_EQ(count("ad_objects"), 2);
}

TEST_F(TextBoxes, EditChangesTheBoxOfTheSelectedRowInPlace) {
    frmNewAd& w = createSet();
    w.AdSet->appendTextObject(box("Ett"));
    // A picture between the text boxes has no row; the rows still find their boxes.
    w.AdSet->appendObject(std::make_shared<zvAdObjectPictureData>());
    w.AdSet->appendTextObject(box("Tre"));
    w.updateObjects();
    ASSERT_EQ(rowTexts(w.listObjects()), (QStringList{"Textobjekt (Ett)", "Textobjekt (Tre)"}));

    // With nothing selected, Edit only warns and opens no editor.
    w.btnEdit()->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Du måste markera ett objekt för att kunna utföra åtgärden."});

    selectRows(w.listObjects(), {1});
    answerObject("Tre ändrad");
    w.btnEdit()->click();
    EXPECT_EQ(textOf(*w.AdSet, 2), "Tre ändrad");
    EXPECT_EQ(textOf(*w.AdSet, 0), "Ett");

    selectRows(w.listObjects(), {0});
    answerObject("Ett ändrad");
    // A double-click on a row edits it just as the Edit button does.
    w.listObjects_DoubleClick();
    EXPECT_EQ(textOf(*w.AdSet, 0), "Ett ändrad");

    selectRows(w.listObjects(), {0});
    answerObject("Ångrad", false);
    w.btnEdit()->click();
    EXPECT_EQ(textOf(*w.AdSet, 0), "Ett ändrad");
    EXPECT_EQ(rowTexts(w.listObjects()),
              (QStringList{"Textobjekt (Ett ändrad)", "Textobjekt (Tre ändrad)"}));
    // Only the warning for the missing selection counted as a shown dialog; cancelling the editor
    // adds none.
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(TextBoxes, DeleteAsksFirstAndDeletesTheStoredBoxAtOnce) {
    const int32_t id = storedSet({"Kvar", "Bort"});
    frmNewAd& w = openSet(id);

    w.listObjects()->clearSelection();
    // Unlike Edit, Delete with no selection shows nothing at all.
    w.btnAddWidth12()->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());

    selectRows(w.listObjects(), {1});
    // No answer is queued, so the question ends unanswered and nothing is deleted.
    w.btnAddWidth12()->click(); // the question closed without an answer
    dialogs.answer(1);          // "Nej"
    selectRows(w.listObjects(), {1});
    w.btnAddWidth12()->click();
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 2);
    EXPECT_EQ(count("ad_objects"), 2);
    ASSERT_EQ(dialogs.shown().size(), 2);
    // Both questions were the same, so checking the first covers the wording and buttons.
    const ScriptedDialogs::Shown& question = dialogs.shown().first();
    EXPECT_TRUE(question.question);
    EXPECT_EQ(question.message,
              "Objektet kommer att tas bort omedelbart och går inte att ångra. Vill du fortsätta?");
    EXPECT_EQ(question.action, "OK");
    EXPECT_EQ(question.cancel, "Nej");
    EXPECT_EQ(question.alternate, "");

    // Answer 0 is the action button, "OK", so the box goes from the list and from the database at
    // once.
    dialogs.answer(0);
    selectRows(w.listObjects(), {1});
    w.btnAddWidth12()->click();
    EXPECT_EQ(rowTexts(w.listObjects()), QStringList{"Textobjekt (Kvar)"});
    EXPECT_EQ(count("ad_objects"), 1);

    // The deletion stands when the editor is cancelled.
    w.contOk1()->btnUserChoice(0)->click();
    EXPECT_EQ(count("ad_objects"), 1);
}

// The boxes are read from the count down to 1, and each is appended after the set's own boxes. A
// picture box has its properties read but not its text. The page width is appended to the widths
// already there.
TEST_F(TextBoxes, ImportTakesThePageSizeAndTheBoxesLastFirst) {
    frmNewAd& w = createSet();
    w.AdSet->appendWidth(100);
    w.AdSet->appendTextObject(box("Egen"));
    document->bounds = "210,5:297,5";
    document->count = "3";
    document->properties[2] = "Type<#br#>picturebox<#nl#>X<#br#>5";
    document->properties[3] = "Type<#br#>textbox<#nl#>X<#br#>12<#nl#>TextFont<#br#>Futura<#nl#>"
                              "Justification<#br#>centered";
    document->texts = {{1, "Rubrik"}, {2, "Bild"}, {3, "Pris"}};
    // Trace: bounds, then count 3, then box 3 (text box, text read), box 2 (picture, skipped), box
    // 1 (default text box, text read). The rows become Egen, Pris, Rubrik.
    w.btnImportObjects()->click();

    // The message comes before the application is asked anything.
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Programmet stödjer ännu enbart textblock. Bildblock ignoreras."});
    EXPECT_EQ(editorTypes, QStringList{"QuarkXPress 8.xx"});
    EXPECT_EQ(document->asked, (QStringList{"bounds", "count", "properties 3", "text 3",
                                            "properties 2", "properties 1", "text 1"}));
    // "297,5" becomes 297 for both heights, and the step becomes 1.
    EXPECT_EQ(w.txtAdSetMaxHeight()->text(), "297");
    EXPECT_EQ(w.txtAdSetMinimalHeight()->text(), "297");
    EXPECT_EQ(w.txtAdSetHeightStep()->text(), "1");
    EXPECT_EQ(w.AdSet->maxHeight, 297);
    EXPECT_EQ(w.AdSet->minHeight, 297);
    EXPECT_EQ(w.AdSet->stepInterval, 1);
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{100, 210.5}));
    EXPECT_EQ(rowTexts(w.listColumnWidths()).size(), 2);
    EXPECT_EQ(rowTexts(w.listObjects()),
              (QStringList{"Textobjekt (Egen)", "Textobjekt (Pris)", "Textobjekt (Rubrik)"}));
    auto pris = std::dynamic_pointer_cast<zvAdObjectTextData>(w.AdSet->getAdObject(1));
    EXPECT_EQ(pris->textFont(), "Futura");
    // "centered" maps to 1 through FakePageEditor's list of names.
    EXPECT_EQ(pris->horizontalJustification, 1);
    // The imported box belongs to no set yet because this set was never saved.
    EXPECT_EQ(pris->getAdSetId(), 0);

    // The popup's application decides; the page of the same document again adds
    // its width again.
    w.popEditor()->setCurrentIndex(1);
    document->count = "0";
    w.btnImportObjects()->click();
    EXPECT_EQ(editorTypes, (QStringList{"QuarkXPress 8.xx", "Indesign 6.xx"}));
    // The same width is appended again rather than merged, so 210.5 appears twice.
    EXPECT_EQ(w.AdSet->adWidths, (QList<double>{100, 210.5, 210.5}));
}

TEST_F(TextBoxes, APageSizeThatIsNotTwoNumbersChangesNoHeightOrWidth) {
    frmNewAd& w = createSet();
    w.txtAdSetMinimalHeight()->setText("40");
    w.txtAdSetMaxHeight()->setText("60");
    w.txtAdSetHeightStep()->setText("5");
    // Rejected bounds include an empty text, a single number, words, a zero width and a side left
    // empty.
    for (const char* bounds : {"", "210", "A4:stående", "0:297", ":297", "210:"}) {
        SCOPED_TRACE(bounds);
        // Messages are cleared each round so the two counted come from this import alone.
        dialogs.clear();
        document->bounds = bounds;
        document->count = "1";
        w.btnImportObjects()->click();
        // The page-size warning is the second message; the first is the one the import shows
        // first.
        ASSERT_EQ(dialogs.messages().size(), 2);
        EXPECT_EQ(
            dialogs.messages().at(1),
            "Det gick inte att läsa dokumentets sidstorlek. Höjder och bredder är oförändrade.");
        EXPECT_EQ(w.AdSet->minHeight, 40);
        EXPECT_EQ(w.AdSet->maxHeight, 60);
        EXPECT_EQ(w.AdSet->stepInterval, 5);
        // The height field keeps its text too, not only the model.
        EXPECT_EQ(w.txtAdSetHeightStep()->text(), "5");
        EXPECT_TRUE(w.AdSet->adWidths.isEmpty());
    }
    // The boxes of the document come all the same.
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 6);
}

TEST_F(TextBoxes, ABrokenBoxCountIsCapped) {
    frmNewAd& w = createSet();
    document->count = "250000";
    w.btnImportObjects()->click();
    // The count is capped at 1000, and the cap is applied before any box is asked for.
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 1000);
    // asked holds bounds and count first, so index 2 is the first box queried: 1000, not 250000.
    EXPECT_EQ(document->asked.at(2), "properties 1000");
    document->count = "-4";
    w.btnImportObjects()->click();
    // A negative count adds no boxes, so the total stays at 1000.
    EXPECT_EQ(w.AdSet->getAdObjectCount(), 1000);
}

} // namespace
