/*
 * A plain-text editor whose styling of ranges can be switched on and off. setStyled(false) clears
 * every character format, and styleSelection then ignores any selection style. A font or size goes
 * either to the widget's whole font or is merged into the selection's format; in both cases
 * "System" or an empty name maps to the application's font family. A size that is not positive or
 * not finite falls back differently: for the area to the application font's size, and for a
 * selection to the area's current size.
 */
#include "object_editor/styled_text_area.h"

#include <QApplication>
#include <QMimeData>
#include <QTextCursor>
#include <cmath>

#include "model/misc.h"

namespace {
QString familyFor(const QString& name) {
    if (name.isEmpty() || misc::sameText(name, QLatin1String("System")))
        return QApplication::font().family();
    return name;
}
} // namespace

StyledTextArea::StyledTextArea(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
}

void StyledTextArea::setStyled(bool styled) {
    m_styled = styled;
    if (styled) return;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // The current format is cleared too, so that text typed afterwards does not pick up the old
    // style.
    all.setCharFormat(QTextCharFormat());
    setCurrentCharFormat(QTextCharFormat());
}

void StyledTextArea::setAreaFont(const QString& name) {
    QFont areaFont = font();
    areaFont.setFamilies({familyFor(name)});
    setFont(areaFont);
}

void StyledTextArea::setAreaSize(double points) {
    QFont areaFont = font();
    areaFont.setPointSizeF(points > 0 && std::isfinite(points) ? points
                                                               : QApplication::font().pointSizeF());
    setFont(areaFont);
}

void StyledTextArea::selectAllText() {
    QTextCursor cursor(document());
    // The anchor stays at 0 and the cursor moves to the end, so the cursor ends up after the last
    // character.
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void StyledTextArea::setSelectionFont(const QString& name) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{familyFor(name)});
    styleSelection(format);
}

void StyledTextArea::setSelectionSize(double points) {
    QTextCharFormat format;
    format.setFontPointSize(points > 0 && std::isfinite(points) ? points : defaultSize());
    styleSelection(format);
}

void StyledTextArea::setSelectionBold(bool bold) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    styleSelection(format);
}

void StyledTextArea::setSelectionItalic(bool italic) {
    QTextCharFormat format;
    format.setFontItalic(italic);
    styleSelection(format);
}

void StyledTextArea::insertFromMimeData(const QMimeData* source) {
    if (source && !source->formats().isEmpty()) QTextEdit::insertFromMimeData(source);
}

void StyledTextArea::styleSelection(const QTextCharFormat& format) {
    if (m_styled) mergeCurrentCharFormat(format);
}

double StyledTextArea::defaultSize() const {
    return font().pointSizeF();
}
