#include "controls/data_popup.h"

#include <QAbstractItemModel>
#include <algorithm>

#include "model/misc.h"
#include "platform/coop.h"

namespace {
// Sets Updating for the length of a call and clears it at the end, also when a
// cancelled worker unwinds from one of the call's yields.
class UpdatingScope {
public:
    explicit UpdatingScope(bool& updating) : m_updating(updating) { m_updating = true; }
    ~UpdatingScope() { m_updating = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& m_updating;
};

// A tag as a whole number; texts must read as one, and no value or any other
// text (the separators' "-") matches no number.
bool tagNumber(const QVariant& tag, int32_t& number) {
    bool ok = false;
    switch (tag.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        number = misc::toInt32(tag.toDouble());
        return true;
    case QMetaType::QString:
        number = tag.toString().trimmed().toInt(&ok);
        return ok;
    default:
        if (!tag.isValid()) return false;
        number = tag.toInt(&ok);
        return ok;
    }
}
} // namespace

DataPopUp::DataPopUp(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, &DataPopUp::Event_Change);
    // The combo box reacts to added rows first (it selects row 0 of a popup that
    // was empty, or follows the selected row), since it connected first.
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
            &DataPopUp::rowsAboutToBeAdded);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &DataPopUp::rowsAdded);
}

void DataPopUp::rowsAboutToBeAdded() {
    m_addingRows = true;
    m_unselectedBeforeAdding = currentIndex() < 0;
}

void DataPopUp::rowsAdded() {
    if (m_unselectedBeforeAdding && currentIndex() >= 0) setCurrentIndex(-1);
    m_addingRows = false;
}

void DataPopUp::Event_Change() {
    if (m_addingRows || Updating) return;
    emit Change();
}

void DataPopUp::addDataRow(const QString& text, const QVariant& tag) {
    addItem(text);
    Celltag.append(tag);
}

void DataPopUp::addSeparator() {
    insertSeparator(count());
    Celltag.append(QStringLiteral("-"));
}

QVariant DataPopUp::CurrentCelltag() const {
    return Celltag.value(currentIndex());
}

QVariant DataPopUp::Tag() const {
    return CurrentCelltag();
}

void DataPopUp::DeleteAllDataRows() {
    Celltag.clear();
    clear();
}

void DataPopUp::LoadDataFromArray(QStringList& texts, bool clearFirst) {
    if (clearFirst) DeleteAllDataRows();
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& text : texts) {
        addItem(text);
        coopYield();
    }
}

void DataPopUp::SetDefaultValue(int32_t index) {
    UpdatingScope updating(Updating);
    if (index == -1 || isRow(index)) setCurrentIndex(index);
}

void DataPopUp::SetListindexIfTagExists(int32_t tag) {
    for (int32_t i = 0; i < Celltag.size(); ++i) {
        int32_t number = 0;
        if (tagNumber(Celltag.at(i), number) && number == tag) {
            if (isRow(i)) setCurrentIndex(i);
            return;
        }
        coopYield();
    }
}

void DataPopUp::SetListindexIfValueExists(const QString& text, bool firstRowIfNone) {
    UpdatingScope updating(Updating);
    for (int32_t i = 0; i < count(); ++i) {
        if (misc::sameText(itemText(i), text)) {
            setCurrentIndex(i);
            return;
        }
        coopYield();
    }
    if (firstRowIfNone && currentIndex() != -1) setCurrentIndex(0);
}
