#include "app/message_text.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The brackets and quotes that may open a path, and what closes each.
constexpr std::u16string_view kOpenings = u"([{\"'\u201C\u201D\u00AB\u2018";
constexpr std::u16string_view kClosings = u")]}\"'\u201D\u201D\u00BB\u2019";

// What may stand right before a path: a blank, an opening bracket or quote.
bool opensPath(QChar c) {
    return c.isSpace() || kOpenings.find(c.unicode()) != kOpenings.npos;
}

// Where the bracket or quote 'opening' closes in text from 'from' to 'end', or
// -1. A bracket inside (a folder "Mapp (kopia)") is closed by its own.
qsizetype closingOf(QStringView text, QChar opening, qsizetype from, qsizetype end) {
    const size_t which = kOpenings.find(opening.unicode());
    if (which == kOpenings.npos) return -1;
    const QChar closing = kClosings[which];
    int depth = 0;
    for (qsizetype i = from; i < end; ++i) {
        if (text[i] == closing) {
            if (depth == 0) return i;
            --depth;
        } else if (text[i] == opening) {
            ++depth;
        }
    }
    return -1;
}

// A sentence's punctuation, where a blank follows it.
bool isSentenceMark(QChar c) {
    return QStringView(u".:,;").contains(c);
}

// Whether the text from a path's last name to the end of its paragraph may all
// be that name: it holds no separator and no sentence's punctuation (". ",
// ": ", ", ", "; " inside; ".", ":", "!", "?" at the end).
bool isLastName(QStringView rest) {
    rest = rest.trimmed();
    if (rest.isEmpty() || rest.contains(u'/')) return false;
    for (qsizetype i = 1; i < rest.size(); ++i)
        if (rest[i].isSpace() && isSentenceMark(rest[i - 1])) return false;
    return !QStringView(u".:!?").contains(rest.back());
}

// Where the path that begins at start ends, as messageLineBreaks tells.
qsizetype pathEnd(QStringView text, qsizetype start) {
    qsizetype paragraph = start;
    while (paragraph < text.size() && text[paragraph] != u'\n')
        ++paragraph;
    const auto wordEnd = [&](qsizetype i) {
        while (i < paragraph && !text[i].isSpace())
            ++i;
        return i;
    };
    if (start > 0) {
        const qsizetype closing = closingOf(text, text[start - 1], start, paragraph);
        if (closing >= 0) return wordEnd(closing);
    }
    // A name ends only at a separator: a word that holds one goes on with the
    // name before it, and so do the words without one before it (a name of
    // several words) unless a sentence's punctuation stands among them.
    qsizetype end = wordEnd(start);
    for (qsizetype word = end; word < paragraph;) {
        const bool afterSentenceMark = isSentenceMark(text[word - 1]);
        while (word < paragraph && text[word].isSpace())
            ++word;
        const qsizetype after = wordEnd(word);
        const qsizetype separator = text.indexOf(u'/', word);
        if (separator >= 0 && separator < after) {
            if (opensPath(text[separator - 1])) break;
            end = after;
        } else if (afterSentenceMark || isSentenceMark(text[after - 1])) {
            break;
        }
        word = after;
    }
    // Its last name ends at the first blank unless the rest of the paragraph
    // may all be that name: a blank there cannot be told from the sentence's.
    const qsizetype lastName = text.lastIndexOf(u'/', end - 1) + 1;
    if (lastName < end && isLastName(text.sliced(lastName, paragraph - lastName))) return paragraph;
    return end;
}

// How far a glyph may reach past its advance (its right bearing), at most.
constexpr qreal kOverhang = 1.0;

// One paragraph of a message and where its lines may begin.
class Paragraph {
public:
    Paragraph(QTextLayout& layout, QString text)
        : m_layout(layout), m_text(std::move(text)), m_breaks(messageLineBreaks(m_text)),
          m_x(m_text.size() + 1, 0.0) {
        // Where each character stands with the paragraph on one line: the
        // width of any part of it, as the glyphs of that line are the glyphs
        // of every line (the text is shaped once).
        QTextOption option = m_layout.textOption();
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        if (QTextLine line = m_layout.createLine(); line.isValid()) {
            line.setLineWidth(0);
            for (qsizetype i = 0; i <= m_text.size(); ++i)
                m_x[i] = line.cursorToX(int(i));
        }
        m_layout.endLayout();
    }

    // Breaks the paragraph into lines no wider than width (-1: one line) at
    // the places it may break; answers its size.
    QSizeF layOut(qreal width) {
        QTextOption option = m_layout.textOption();
        option.setWrapMode(QTextOption::WrapAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal height = 0;
        qreal widest = 0;
        int start = 0;
        do {
            QTextLine line = m_layout.createLine();
            if (!line.isValid()) break;
            const int end =
                width < 0 || m_text.isEmpty() ? int(m_text.size()) : lineEnd(start, width);
            fill(line, start, end);
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
            start = std::max(line.textStart() + line.textLength(), start + 1);
        } while (start < m_text.size());
        m_layout.endLayout();
        return {widest, height};
    }

    // The widest part that no line breaks.
    qreal widestRun() const {
        qreal widest = 0;
        int start = 0;
        for (int i = 1; i <= m_text.size(); ++i) {
            if (i < m_text.size() && !m_breaks[i]) continue;
            widest = std::max(widest, widthOf(start, i));
            start = i;
        }
        return widest;
    }

private:
    // Lays the line out from start to end. The layout counts what a line
    // holds by clusters of glyphs, not by characters (a blank and a
    // ligature's letters count apart), so it is asked again until the line
    // ends there.
    static void fill(QTextLine& line, int start, int end) {
        int columns = end - start;
        for (int tries = 0; tries < 4 && columns > 0; ++tries) {
            line.setNumColumns(columns);
            const int reached = line.textStart() + line.textLength();
            if (reached == end) return;
            columns += end - reached;
        }
    }

    // The width of the text from start to end, the blanks at its end not
    // counted (they may run past the edge, as in any text), with room for
    // the last glyph's reach past its advance.
    qreal widthOf(int start, int end) const {
        while (end > start && m_text.at(end - 1).isSpace())
            --end;
        return std::abs(m_x[end] - m_x[start]) + kOverhang;
    }

    // Where the line that begins at start ends in width: at the last place
    // it may break that fits; in a run wider than a line, after as many
    // characters as fit, at least one.
    int lineEnd(int start, qreal width) const {
        int end = -1;
        for (int i = start + 1; i <= m_text.size(); ++i) {
            if (i < m_text.size() && !m_breaks[i]) continue;
            if (widthOf(start, i) > width) break;
            end = i;
        }
        if (end > 0) return end;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, m_text);
        characters.setPosition(start);
        end = int(characters.toNextBoundary());
        for (qsizetype next = characters.toNextBoundary(); next > 0;
             next = characters.toNextBoundary()) {
            if (widthOf(start, int(next)) > width) break;
            end = int(next);
        }
        return end;
    }

    QTextLayout& m_layout;
    QString m_text;
    QList<bool> m_breaks;
    QList<qreal> m_x;
};

} // namespace

QList<bool> messageLineBreaks(const QString& text) {
    const qsizetype n = text.size();
    QList<bool> breaks(n + 1, false);
    QTextBoundaryFinder words(QTextBoundaryFinder::Line, text);
    for (qsizetype i = 1; i < n; ++i) {
        words.setPosition(i);
        breaks[i] = words.isAtBoundary();
    }
    for (qsizetype start = 0; start < n; ++start) {
        if (text.at(start) != u'/' || (start > 0 && !opensPath(text.at(start - 1)))) continue;
        // A path after a blank may begin a line, as a word does (the
        // language's rules keep "/" with what stands before it).
        if (start > 0 && text.at(start - 1).isSpace()) breaks[start] = true;
        const qsizetype end = pathEnd(text, start);
        // After the last letter or digit only punctuation follows, ")." or
        // "\":", which stays with the path.
        qsizetype named = end;
        while (named > start && !text.at(named - 1).isLetterOrNumber())
            --named;
        for (qsizetype i = start + 1; i < end; ++i) {
            const bool afterSeparator = text.at(i - 1) == u'/' && i - 1 > start;
            breaks[i] = afterSeparator && text.at(i - 2) != u'/' && text.at(i) != u'/' && i < named;
        }
        start = end;
    }
    return breaks;
}

MessageLayout::MessageLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

void MessageLayout::documentChanged(int, int, int) {
    const qreal width = document()->textWidth();
    qreal widest = 0;
    qreal top = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        layout->setPosition(QPointF(0, top));
        const QSizeF size = Paragraph(*layout, block.text()).layOut(width);
        widest = std::max(widest, size.width());
        top += size.height();
    }
    m_size = QSizeF(width < 0 ? widest : width, top);
    emit documentSizeChanged(m_size);
    emit update();
}

QSizeF MessageLayout::sizeFor(qreal width) const {
    qreal widest = 0;
    qreal height = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), document()->defaultFont());
        const QSizeF size = Paragraph(layout, block.text()).layOut(width);
        widest = std::max(widest, size.width());
        height += size.height();
    }
    return {widest, height};
}

qreal MessageLayout::widestRun() const {
    qreal widest = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), document()->defaultFont());
        widest = std::max(widest, Paragraph(layout, block.text()).widestRun());
    }
    return widest;
}

void MessageLayout::draw(QPainter* painter, const PaintContext& context) {
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int from = block.position();
        QList<QTextLayout::FormatRange> selected;
        for (const Selection& selection : context.selections) {
            const int start = std::max(selection.cursor.selectionStart() - from, 0);
            const int end = std::min(selection.cursor.selectionEnd() - from, block.length() - 1);
            if (start < end) selected.append({start, end - start, selection.format});
        }
        block.layout()->draw(painter, QPointF(), selected, context.clip);
        if (context.cursorPosition >= from && context.cursorPosition < from + block.length())
            block.layout()->drawCursor(painter, QPointF(), context.cursorPosition - from);
    }
    painter->restore();
}

int MessageLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    QTextBlock nearest;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        nearest = block;
        if (point.y() < blockBoundingRect(block).bottom()) break;
    }
    if (!nearest.isValid()) return -1;
    const QTextLayout* layout = nearest.layout();
    const QPointF inBlock = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (inBlock.y() >= line.rect().bottom() && i + 1 < layout->lineCount()) continue;
        if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(inBlock)) return -1;
        return nearest.position() + line.xToCursor(inBlock.x());
    }
    return accuracy == Qt::ExactHit ? -1 : nearest.position();
}

QRectF MessageLayout::frameBoundingRect(QTextFrame*) const {
    return {QPointF(), m_size};
}

QRectF MessageLayout::blockBoundingRect(const QTextBlock& block) const {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return {};
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return {layout->position(), QSizeF(m_size.width(), last.rect().bottom())};
}

MessageText::MessageText(const QString& message) : m_layout(new MessageLayout(document())) {
    setObjectName(QStringLiteral("varnola_message_text"));
    document()->setDocumentLayout(m_layout);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The buttons keep the focus that the box gives them.
    setFocusPolicy(Qt::ClickFocus);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Drawn as a label is: the window's text on the window's ground.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPlainText(message);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MessageText::heightForWidth(int width) const {
    return int(std::ceil(m_layout->sizeFor(width).height()));
}

QSize MessageText::sizeHint() const {
    constexpr int kLineCharacters = 60;
    const qreal line = fontMetrics().averageCharWidth() * kLineCharacters;
    qreal width = std::min(m_layout->sizeFor(-1).width(), line);
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const qreal widest = shown ? shown->availableGeometry().width() * 0.75 : line;
    width = std::max(width, std::min(m_layout->widestRun(), widest));
    const int whole = int(std::ceil(width));
    return {whole, heightForWidth(whole)};
}
