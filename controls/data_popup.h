#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// A popup menu with a tag per row and a switch that silences its Change signal
// while the program itself changes the selection.
//
// The tags are positional: entry i of Celltag is row i's tag as long as rows are
// added through addDataRow and addSeparator and removed through
// DeleteAllDataRows. Rows added or removed through the combo box's own
// operations leave Celltag as it is.
//
// Adding rows never raises Change and never selects a row: a popup stays
// without selection until one is made.
class DataPopUp : public QComboBox {
    Q_OBJECT
public:
    explicit DataPopUp(QWidget* parent = nullptr);

    void addDataRow(const QString& text, const QVariant& tag);
    // A separator row, tagged "-".
    void addSeparator();
    // The selected row's tag; no value (an invalid QVariant) when no row is
    // selected or the row has no tag.
    QVariant CurrentCelltag() const;
    QVariant Tag() const;
    void DeleteAllDataRows();
    // Sorts texts in place, ignoring letter case, and adds a row for each,
    // without tags.
    void LoadDataFromArray(QStringList& texts, bool clearFirst);
    // Selects the row (-1: none) without raising Change; an index outside the
    // rows is ignored.
    void SetDefaultValue(int32_t index);
    // Selects the row of the first tag that is this number, raising Change as
    // any selection does. Tags that are not whole numbers match nothing; a
    // matching tag beyond the rows is ignored.
    void SetListindexIfTagExists(int32_t tag);
    // Selects the first row whose text equals text, ignoring letter case,
    // without raising Change. No match: with firstRowIfNone and a row
    // selected, row 0 is selected; otherwise the selection stays.
    void SetListindexIfValueExists(const QString& text, bool firstRowIfNone);

    bool ActionEnabled = false;
    bool blocked = false;
    QList<QVariant> Celltag;
    // While true, Change is not raised.
    bool Updating = false;

signals:
    void Change();

private:
    void Event_Change();
    void rowsAboutToBeAdded();
    void rowsAdded();
    bool isRow(int32_t index) const { return index >= 0 && index < count(); }

    bool m_addingRows = false;
    bool m_unselectedBeforeAdding = false;
};
