/*
 * Shows a message's detail entries as one list of lines in a QListView. MessageDetailsLines
 * indexes only where each entry starts and which line is longest. line() finds a row's entry by
 * binary search and splits that entry on demand, caching the last one. MessageDetailsView gives
 * every row one fixed size from the longest line, so rows are never measured one by one. It copies
 * the selected rows, joined by line feeds, through its key handling and a context menu.
 */
#include "app/message_details.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <utility>

#include "model/lang.h"

namespace {
// The lines a view shows at once.
constexpr int kLinesInView = 12;
} // namespace

// The inner loop counts line feeds, so lines + 1 is the entry's line count. Example: entries
// "a\nb" and "c" give m_firstLine {0, 3, 4}, with row 2 the blank line between them. With no
// entries the vector is {0} and rowCount is 0. The strict > keeps the first of equally long lines,
// and the -1 start lets even an empty entry be recorded.
MessageDetailsLines::MessageDetailsLines(const dialogs::MessageDetails& details, QObject* parent)
    : QAbstractListModel(parent), m_details(details) {
    const qsizetype count = details.count();
    m_firstLine.reserve(size_t(count) + 1);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        m_firstLine.push_back(at);
        const QString entry = details.entry(i);
        qsizetype lines = 0;
        for (qsizetype from = 0;; ++lines) {
            const qsizetype end = entry.indexOf(QLatin1Char('\n'), from);
            if (const qsizetype length = (end < 0 ? entry.size() : end) - from;
                length > m_longestLine) {
                m_longestLine = length;
                m_longestEntry = i;
                m_longestIndex = lines;
            }
            if (end < 0) break;
            from = end + 1;
        }
        // Its lines, and a blank line before the next entry.
        at += lines + 1 + (i + 1 < count ? 1 : 0);
    }
    m_firstLine.push_back(at);
}

int MessageDetailsLines::rowCount(const QModelIndex& parent) const {
    // Rows are int in the model API, so the count is capped at INT_MAX.
    return parent.isValid() ? 0 : int(std::min<qsizetype>(m_firstLine.back(), INT_MAX));
}

QVariant MessageDetailsLines::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole) return line(index.row());
    // No size hint is given until setLineSize is called; the view calls it in its constructor.
    if (role == Qt::SizeHintRole && m_lineSize.isValid()) return m_lineSize;
    return {};
}

QString MessageDetailsLines::line(qsizetype row) const {
    if (row < 0 || row >= m_firstLine.back()) return {};
    // Searching all but the final total, upper_bound finds the first entry start past row; the
    // entry before it holds the row. Example: row 2 in {0, 3} stops at 3, giving entry 0.
    const auto after = std::upper_bound(m_firstLine.begin(), m_firstLine.end() - 1, row);
    const qsizetype entry = (after - m_firstLine.begin()) - 1;
    // Only the last entry asked for is kept split, so a run of rows from one entry splits it once.
    if (entry != m_entry) {
        m_entryLines = m_details.entry(entry).split(QLatin1Char('\n'));
        m_entry = entry;
    }
    const qsizetype at = row - m_firstLine[size_t(entry)];
    // The row after an entry's last line is the blank separator, outside m_entryLines, so it reads
    // empty.
    return at < m_entryLines.size() ? m_entryLines.at(at) : QString();
}

QString MessageDetailsLines::lines(qsizetype first, qsizetype last) const {
    QString text;
    for (qsizetype row = first; row <= last; ++row) {
        if (row > first) text += QLatin1Char('\n');
        text += line(row);
    }
    return text;
}

QString MessageDetailsLines::longestLine() const {
    if (m_longestEntry < 0) return {};
    return m_details.entry(m_longestEntry).split(QLatin1Char('\n')).value(m_longestIndex);
}

MessageDetailsView::MessageDetailsView(const dialogs::MessageDetails& details, QWidget* parent)
    : QListView(parent), m_lines(new MessageDetailsLines(details, this)) {
    // One size for every line, so that none is laid out to learn its own: as
    // wide as the line of the most characters, with room for a line of as
    // many wider letters.
    const QFontMetrics metrics(font());
    m_lines->setLineSize(
        QSize(metrics.horizontalAdvance(m_lines->longestLine()) + 4 * metrics.averageCharWidth(),
              metrics.lineSpacing() + 2));
    // With uniform sizes the view takes one row's size for all rows instead of asking each.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_lines);

    // The shortcuts act only while the view has focus, and ActionsContextMenu lists these actions
    // as the context menu.
    const std::pair<QString, QKeySequence::StandardKey> commands[] = {
        {lang::kMENU_EDIT_COPY(), QKeySequence::Copy},
        {lang::kMENU_EDIT_SELECTALL(), QKeySequence::SelectAll}};
    for (const auto& [caption, key] : commands) {
        auto* action = new QAction(caption, this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        if (key == QKeySequence::Copy)
            connect(action, &QAction::triggered, this, [this] { copy(); });
        else
            connect(action, &QAction::triggered, this, [this] { selectAll(); });
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Ranges can come in any order and overlap, so they are sorted by top, and next skips rows already
// taken. Example: [5,7] and [2,6] sort to [2,6],[5,7], the second trims to [7,7], and rows 2 to 7
// come out once.
QString MessageDetailsView::selectedText() const {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    QString text;
    qsizetype next = 0; // the first line not yet taken
    bool any = false;
    for (auto [top, bottom] : spans) {
        top = std::max(top, next);
        if (top > bottom) continue;
        if (any) text += QLatin1Char('\n');
        text += m_lines->lines(top, bottom);
        next = bottom + 1;
        any = true;
    }
    return text;
}

void MessageDetailsView::copy() const {
    if (selectionModel()->hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

QSize MessageDetailsView::sizeHint() const {
    // Wide enough for the longest line where the screen has room: the box
    // widens for it, up to the width it allows itself.
    const QSize line = m_lines->data(m_lines->index(0), Qt::SizeHintRole).toSize();
    // Example: a 1920-pixel-wide screen gives 1152 as the most width, and the width never falls
    // below QListView's own hint.
    const int room = screen() ? screen()->availableGeometry().width() * 3 / 5 : line.width();
    const int width = line.width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    return {std::max(QListView::sizeHint().width(), std::min(width, room)),
            kLinesInView * line.height() + 2 * frameWidth() +
                horizontalScrollBar()->sizeHint().height()};
}

// Copy is caught before QListView gets it, so copy() takes the whole selection; other keys go on
// to QListView.
void MessageDetailsView::keyPressEvent(QKeyEvent* event) {
    // The view's own copy takes the current line alone.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
