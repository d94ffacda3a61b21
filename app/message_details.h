#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/dialogs.h"

// The lines of a message's details: each entry's lines, and a blank line
// between two entries, so that all of them read as the details' text. Only
// where each entry begins is kept; an entry is asked for when one of its
// lines is shown or copied.
class MessageDetailsLines : public QAbstractListModel {
public:
    explicit MessageDetailsLines(const dialogs::MessageDetails& details, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString line(qsizetype row) const;
    // The lines from first to last, a line feed between two.
    QString lines(qsizetype first, qsizetype last) const;
    // The line with the most characters.
    QString longestLine() const;
    // The size of every line as the view lays it out.
    void setLineSize(QSize size) { m_lineSize = size; }

private:
    const dialogs::MessageDetails& m_details;
    // The first line of each entry, and after the last the number of lines.
    std::vector<qsizetype> m_firstLine;
    // The line with the most characters: its entry, its place there, its length.
    qsizetype m_longestEntry = -1;
    qsizetype m_longestIndex = 0;
    qsizetype m_longestLine = -1;
    QSize m_lineSize;
    // The entry asked for last, in its lines: lines are asked for in runs.
    mutable qsizetype m_entry = -1;
    mutable QStringList m_entryLines;
};

// A message box's details: only the lines in view are laid out and drawn,
// however many there are. Whole lines are selected and copied, with Ctrl+A
// and Ctrl+C or the context menu's "Markera allt" and "Kopiera".
class MessageDetailsView : public QListView {
public:
    explicit MessageDetailsView(const dialogs::MessageDetails& details, QWidget* parent = nullptr);

    // The selected lines in their order, a line feed between two.
    QString selectedText() const;
    void copy() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MessageDetailsLines* m_lines;
};
