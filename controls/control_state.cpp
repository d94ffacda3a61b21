/*
 * Saves control state into a plistDict tree and restores it. Set* writes a control's current state
 * into a node. Get* reads it back, first seeding a missing entry from the control itself, so a
 * first read leaves the control unchanged. Append* writes only when the node is an array. List
 * boxes and popups get a dict keyed by controlKey, with the selected text under "default" and the
 * rows under "elements". Windows keep their title and geometry, and simple controls keep one value
 * under their object name. The row and cell loops call coopYield after each item.
 */
#include "controls/control_state.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <climits>

#include "model/misc.h"
#include "platform/coop.h"

namespace controlstate {
namespace {
const QString kWindowName = QStringLiteral("windowName");
const QString kWindowPos = QStringLiteral("WindowPos");
const QString kDefault = QStringLiteral("default");
const QString kElements = QStringLiteral("elements");

void storeWindow(plistDict& entry, const QWidget& window) {
    entry.SetString(kWindowName, window.windowTitle());
    // A WindowPos key that holds something other than a dict yields no child, and then no geometry
    // is stored.
    if (!entry.Exists(kWindowPos)) entry.AddChild(kWindowPos);
    const std::shared_ptr<plistDict> position = entry.child(kWindowPos);
    if (!position) return;
    const QRect geometry = window.geometry();
    position->SetInteger(QStringLiteral("left"), geometry.x());
    position->SetInteger(QStringLiteral("top"), geometry.y());
    position->SetInteger(QStringLiteral("width"), geometry.width());
    position->SetInteger(QStringLiteral("height"), geometry.height());
}

// A fresh dict under the control's key, its search mark cleared.
std::shared_ptr<plistDict> freshEntry(plistDict& node, const QString& key) {
    // The entry is removed and re-added so that rows from an earlier save cannot outlive a shorter
    // list.
    if (node.Exists(key)) node.Remove(key);
    node.AddChild(key);
    node.searched.set(key, false);
    // Answers nullptr when the new child is not a dict, and the caller then stores nothing.
    return misc::sameText(node.GetType(key), QStringLiteral("dict")) ? node.child(key) : nullptr;
}

QString cellText(const QAbstractItemModel& model, int row, int column) {
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

// The first-column text of the first selected row; empty without a selection.
QString listText(const QAbstractItemView& listBox) {
    const QItemSelectionModel* selection = listBox.selectionModel();
    if (!selection || !listBox.model()) return QString();
    // selectedIndexes can list a row once per column and in any order, so the smallest row is
    // taken: with rows 3 and 1 selected, row 1's text is used.
    int first = -1;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (first < 0 || index.row() < first) first = index.row();
    return first < 0 ? QString() : cellText(*listBox.model(), first, 0);
}

void selectRow(QAbstractItemView& listBox, int row) {
    // Replaces the whole selection with the full row and moves the current index there.
    const QModelIndex index = listBox.model()->index(row, 0);
    listBox.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
}

// The array stored under the key; none when the key holds anything else. A
// dict's entries are not numbered: reading them by number would only add keys.
std::shared_ptr<plistDict> storedArray(plistDict& entry, const QString& key) {
    if (!misc::sameText(entry.GetType(key), QStringLiteral("array"))) return nullptr;
    const std::shared_ptr<plistDict> array = entry.child(key);
    return array && array->isArray ? array : nullptr;
}

// Adds a row at the end with the text in its first cell; answers its number.
int addRow(QAbstractItemModel& model, const QString& text) {
    const int row = model.rowCount();
    model.insertRow(row);
    model.setData(model.index(row, 0), text);
    return row;
}
} // namespace

QString controlKey(const QWidget& control) {
    const QVariant index = control.property("controlIndex");
    // The property falls back to INT_MIN: "lstFiles" with controlIndex 2 gives "lstFiles.2", and
    // without the property it gives "lstFiles.-2147483648".
    const int number = index.isValid() ? index.toInt() : INT_MIN;
    return control.objectName() + QLatin1Char('.') + QString::number(number);
}

// --- Windows

void SetWindow(plistDict& node, const QString& key, const QWidget& window) {
    // Unlike freshEntry, this keeps an existing entry and overwrites only the title and position.
    if (!node.Exists(key)) node.AddChild(key);
    node.searched.set(key, false);
    if (const std::shared_ptr<plistDict> entry = node.child(key)) storeWindow(*entry, window);
}

void GetWindow(plistDict& node, const QString& key, QWidget& window) {
    if (!node.Exists(key)) SetWindow(node, key, window);
    const std::shared_ptr<plistDict> entry = node.child(key);
    if (!entry) return;
    window.setWindowTitle(entry->GetString(kWindowName));
    const std::shared_ptr<plistDict> position = entry->child(kWindowPos);
    if (!position) return;
    const int left = position->GetInteger(QStringLiteral("left"));
    const int top = position->GetInteger(QStringLiteral("top"));
    const int width = position->GetInteger(QStringLiteral("width"));
    const int height = position->GetInteger(QStringLiteral("height"));
    // The stored numbers are applied as they are.
    window.setGeometry(left, top, width, height);
}

void AppendWindow(plistDict& node, const QWidget& window) {
    if (!node.CheckArray()) return;
    node.AppendDict();
    // The dict just appended is the array's last element, count() − 1.
    if (const std::shared_ptr<plistDict> entry = node.index(node.count() - 1))
        storeWindow(*entry, window);
}

// --- List boxes

void SetListbox(plistDict& node, const QAbstractItemView& listBox) {
    const std::shared_ptr<plistDict> entry = freshEntry(node, controlKey(listBox));
    const QAbstractItemModel* model = listBox.model();
    if (!entry || !model) return;
    entry->SetString(kDefault, listText(listBox));
    if (!entry->AddArray(kElements)) return;
    const std::shared_ptr<plistDict> elements = entry->child(kElements);
    // With several columns each row is stored as an array of cell strings; otherwise it is a plain
    // string. Exactly one element is appended per row, so index(row) is that row's array.
    for (int row = 0; row <= model->rowCount() - 1; ++row) {
        if (model->columnCount() > 1) {
            elements->AppendArray();
            const std::shared_ptr<plistDict> cells = elements->index(row);
            for (int column = 0; column <= model->columnCount() - 1; ++column) {
                cells->AppendString(cellText(*model, row, column));
                coopYield();
            }
        } else {
            elements->AppendString(cellText(*model, row, 0));
        }
        coopYield();
    }
}

void GetListbox(plistDict& node, QAbstractItemView& listBox, bool select) {
    const QString key = controlKey(listBox);
    if (!node.Exists(key)) SetListbox(node, listBox);
    const std::shared_ptr<plistDict> entry = node.child(key);
    QAbstractItemModel* model = listBox.model();
    if (!entry || !model) return;
    const QString defaultText = entry->GetString(kDefault);
    const std::shared_ptr<plistDict> elements = storedArray(*entry, kElements);
    if (!elements) return;
    // An array built by hand may lack a number; reading it would add it, and
    // the count would grow with every pass.
    for (int i = 0; i <= elements->count() - 1 && elements->Exists(QString::number(i)); ++i) {
        QString rowText;
        int row;
        const std::shared_ptr<plistDict> cells = storedArray(*elements, QString::number(i));
        // A single-column view, or a row stored as plain text, puts the text into the first cell.
        // Stored cells beyond the model's column count are skipped.
        if (model->columnCount() < 2 || !cells) {
            rowText = elements->GetString(QString::number(i));
            row = addRow(*model, rowText);
        } else {
            // The stored cells go into the row just added.
            row = addRow(*model, QString());
            for (int j = 0; j <= cells->count() - 1 && cells->Exists(QString::number(j)); ++j) {
                if (j < model->columnCount())
                    model->setData(model->index(row, j), cells->GetString(QString::number(j)));
                coopYield();
            }
            rowText = cellText(*model, row, 0);
        }
        // Each match replaces the selection, so the last matching row ends up selected.
        if (select && misc::sameText(rowText, defaultText)) selectRow(listBox, row);
        coopYield();
    }
}

void AppendListbox(plistDict& node, const QAbstractItemView& listBox) {
    if (node.CheckArray()) SetListbox(node, listBox);
}

// --- Popup menus

void SetPopup(plistDict& node, const QComboBox& popup) {
    const std::shared_ptr<plistDict> entry = freshEntry(node, controlKey(popup));
    if (!entry) return;
    // An empty default records that nothing was selected.
    entry->SetString(kDefault, popup.currentIndex() >= 0 ? popup.currentText() : QString());
    if (!entry->AddArray(kElements)) return;
    const std::shared_ptr<plistDict> elements = entry->child(kElements);
    for (int row = 0; row <= popup.count() - 1; ++row) {
        elements->AppendString(popup.itemText(row));
        coopYield();
    }
}

void GetPopup(plistDict& node, QComboBox& popup, bool select) {
    const QString key = controlKey(popup);
    if (!node.Exists(key)) SetPopup(node, popup);
    const std::shared_ptr<plistDict> entry = node.child(key);
    if (!entry) return;
    const QString defaultText = entry->GetString(kDefault);
    const std::shared_ptr<plistDict> elements = storedArray(*entry, kElements);
    if (!elements) return;
    // Adding to an empty popup selects its first row on its own: undone when
    // the selection is not to be touched.
    const int selectedBefore = popup.currentIndex();
    for (int i = 0; i <= elements->count() - 1 && elements->Exists(QString::number(i)); ++i) {
        const QString text = elements->GetString(QString::number(i));
        popup.addItem(text);
        // With several matches the last one ends up current.
        if (select && misc::sameText(text, defaultText)) popup.setCurrentIndex(popup.count() - 1);
        coopYield();
    }
    if (!select) popup.setCurrentIndex(selectedBefore);
}

void AppendPopup(plistDict& node, const QComboBox& popup) {
    if (node.CheckArray()) SetPopup(node, popup);
}

// --- Simple controls

void SetCheckbox(plistDict& node, const QCheckBox& checkBox) {
    // Simple controls are keyed by object name alone, without the controlIndex used by lists and
    // popups, so two controls with the same name share one value.
    node.SetBoolean(checkBox.objectName(), checkBox.isChecked());
}
void GetCheckbox(plistDict& node, QCheckBox& checkBox) {
    checkBox.setChecked(node.GetBoolean(checkBox.objectName(), checkBox.isChecked()));
}
void SetRadio(plistDict& node, const QRadioButton& radio) {
    node.SetBoolean(radio.objectName(), radio.isChecked());
}
void GetRadio(plistDict& node, QRadioButton& radio) {
    radio.setChecked(node.GetBoolean(radio.objectName(), radio.isChecked()));
}
void SetEditField(plistDict& node, const QLineEdit& field) {
    node.SetString(field.objectName(), field.text());
}
void GetEditField(plistDict& node, QLineEdit& field) {
    field.setText(node.GetString(field.objectName(), field.text()));
}
// The multi-line field stores its whole plain text under its object name.
void SetEditField(plistDict& node, const QPlainTextEdit& field) {
    node.SetString(field.objectName(), field.toPlainText());
}
void GetEditField(plistDict& node, QPlainTextEdit& field) {
    field.setPlainText(node.GetString(field.objectName(), field.toPlainText()));
}
void SetStaticText(plistDict& node, const QLabel& label) {
    node.SetString(label.objectName(), label.text());
}
void GetStaticText(plistDict& node, QLabel& label) {
    label.setText(node.GetString(label.objectName(), label.text()));
}

} // namespace controlstate
