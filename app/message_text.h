#pragma once

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextEdit>

class QTextLayout;

// Where the lines of a message may break. Between words as the language
// breaks them; in a path only right after a separator that follows a name, so
// never after its leading "/", at a hyphen or a blank inside a name, nor before
// the punctuation after its last letter or digit (")." or "\":"); a path after
// a blank may begin a line.
// A path begins with "/" after a blank or an opening bracket or quote. After a
// bracket or quote it runs to the closing one in its paragraph (up to "\n"),
// when there is one, blanks and all. Otherwise a name ends only at a "/": the
// path runs across a blank into the next word as long as that word holds a "/"
// that does not begin a path of its own (as one at the word's start or after
// a bracket or quote does), and across words without a "/" into a later word
// that holds one (a name of several words) when no sentence punctuation (". ",
// ": ", ", ", "; ") stands before or among them. Its last name ends at the
// first blank, as a blank there cannot be told from the sentence's own, unless
// the text from it to the end of the paragraph holds no "/" and no sentence
// punctuation (". ", ": ", ", ", "; " inside; ".", ":", "!", "?" at the end):
// then the path ends the paragraph.
// Index i tells whether a line may begin at i; the first and the last index
// never.
QList<bool> messageLineBreaks(const QString& text);

// The layout of a message's text: each paragraph broken at those places into
// lines no wider than the text's width. A run between two of them that is
// wider than a line (a name of 256 characters) is broken where it must, as
// the only way to show all of it; the box is made wide enough for every other.
// The text itself stays as it is: nothing is inserted to steer the breaks, so
// what the user selects and copies is the message.
class MessageLayout : public QAbstractTextDocumentLayout {
public:
    explicit MessageLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return m_size; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The size the text takes in that width (-1: each paragraph on one line).
    QSizeF sizeFor(qreal width) const;
    // The widest run that no line breaks, the blanks after it not counted.
    qreal widestRun() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    QSizeF m_size;
};

// The message as a message box shows it: read-only, selectable text drawn as a
// label is, laid out by MessageLayout.
class MessageText : public QTextEdit {
public:
    explicit MessageText(const QString& message);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the text, but no wider than a comfortable line, so that a
    // longer message wraps; and as wide as its widest run that no line
    // breaks, up to three quarters of the screen.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    MessageLayout* m_layout;
};
