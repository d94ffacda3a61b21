// The ad set editor's list of text boxes: its rows, adding, editing, removing
// and importing boxes.
#include "controls/data_popup.h"
#include "set_editor/frm_new_ad.h"
#include <QLineEdit>

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTreeWidgetItem>
#include <algorithm>

#include "controls/alternating_list.h"
#include "generation/page_editor_factory.h"
#include "generation/text_box_import.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "object_editor/frm_new_ad_object.h"
#include "platform/coop.h"

namespace {
// Row texts of the text-box list show the whole text below this many
// characters, else its first kShortenedLength and "...".
constexpr int32_t kWholeTextBelow = 32;
constexpr int32_t kShortenedLength = 29;

// The row text of a text box: its text cut after whole characters, so that no
// character is split, and every kind of line break shown as one blank.
QString objectRowText(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int32_t count = 0;
    qsizetype cut = text.size();
    while (count < kWholeTextBelow && characters.toNextBoundary() != -1) {
        if (++count == kShortenedLength) cut = characters.position();
    }
    QString shown = count < kWholeTextBelow ? text : text.left(cut);
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    shown.replace(lineBreak, QStringLiteral(" "));
    return lang::kCAP_TEXT_OBJECT() + QStringLiteral(" (") + shown +
           (count < kWholeTextBelow ? QStringLiteral(")") : QStringLiteral("...)"));
}
} // namespace

// ---- Text boxes ---------------------------------------------------------

void frmNewAd::listObjects_Open() {
    listObjects()->setHeaderLabels({captions::listObjectsHeader()});
}

// Rows stand for text boxes only; each row keeps the place of its box in the
// set, so that objects of other kinds between them do not shift the rows.
void frmNewAd::updateObjects() {
    TuvelinAlternatingList* list = listObjects();
    list->clear();
    if (!AdSet) return;
    for (int32_t i = 0; i < AdSet->getAdObjectCount(); ++i) {
        if (auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(AdSet->getAdObject(i))) {
            auto* row = new QTreeWidgetItem({objectRowText(box->text())});
            row->setData(0, Qt::UserRole, i);
            list->addTopLevelItem(row);
        }
        coopYield();
    }
}

int32_t frmNewAd::objectIndexOfRow(int32_t row) const {
    const QTreeWidgetItem* item = listObjects()->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int32_t frmNewAd::selectedObjectIndex() const {
    const QList<QTreeWidgetItem*> selected = listObjects()->selectedItems();
    if (selected.size() != 1) return -1;
    return objectIndexOfRow(listObjects()->indexOfTopLevelItem(selected.first()));
}

void frmNewAd::btnAddWidth1_Action() {
    frmNewAdObject editor(this);
    auto box = editor.getObject();
    if (!box || !AdSet) return;
    box->setAdSetId(AdSet->getId());
    AdSet->appendObject(box);
    updateObjects();
}

// The box is changed in place; the list shows it again also after Cancel.
void frmNewAd::editSelectedObject() {
    const int32_t index = selectedObjectIndex();
    if (index < 0 || !AdSet) return;
    frmNewAdObject editor(this);
    editor.updateObject(AdSet->getAdObject(index));
    updateObjects();
}

void frmNewAd::btnEdit_Action() {
    if (selectedObjectIndex() < 0) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_SELECT_OBJECT_ROW());
        return;
    }
    editSelectedObject();
}

void frmNewAd::listObjects_DoubleClick() {
    editSelectedObject();
}

// Each selected box is deleted from the database at once once the user says
// OK; any other answer, closing the box included, deletes nothing.
void frmNewAd::btnAddWidth12_Action() {
    if (!AdSet) return;
    TuvelinAlternatingList* list = listObjects();
    QList<int32_t> confirmed;
    for (int32_t row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected()) {
            const int32_t answer =
                dialogs::DisplayDialog(QString(), lang::kDIALOG_DELETE_OBJECT(), lang::kCAP_OK(),
                                       lang::kCAP_NO(), QString());
            if (answer == 0) confirmed.append(objectIndexOfRow(row));
        }
        coopYield();
    }
    // From the last, so that the places of the others stay valid.
    std::sort(confirmed.begin(), confirmed.end(), std::greater<>());
    for (const int32_t index : std::as_const(confirmed))
        AdSet->deleteObject(index);
    updateObjects();
}

// The text boxes of the document open in the layout application, last first,
// after the set's own boxes, and its page size as the heights and a width.
void frmNewAd::btnImportObjects_Action() {
    if (!AdSet) return;
    const bool quark = misc::sameText(popEditor()->currentText(), pageeditors::kQuarkXPress);
    const auto editor = makePageEditor(quark ? pageeditors::kQuarkXPress : pageeditors::kInDesign);
    if (!editor) return;
    const textboximport::Document document =
        textboximport::importFrontDocument(*editor, AdSet->getId());
    if (document.pageSizeRead) {
        AdSet->maxHeight = document.pageHeight;
        AdSet->minHeight = AdSet->maxHeight;
        AdSet->appendWidth(document.pageWidth);
    }
    for (const auto& box : document.boxes)
        AdSet->appendTextObject(box);

    if (document.pageSizeRead) {
        txtAdSetMaxHeight()->setText(misc::stringValue(AdSet->maxHeight));
        txtAdSetMinimalHeight()->setText(misc::stringValue(AdSet->minHeight));
        txtAdSetHeightStep()->setText(QStringLiteral("1"));
    }
    updateWidths();
    updateObjects();
}
