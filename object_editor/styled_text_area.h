#pragma once

#include <QString>
#include <QTextEdit>

class QMimeData;

// A multi-line text area whose text can show a font, size, bold and italic per
// range (styled) or all in the area's own font and size (not styled). Styling
// the selection takes effect only while the area is styled. The area holds
// plain text: pasted text brings no styles. A paste with nothing offered
// (no format at all) does nothing.
class StyledTextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit StyledTextArea(QWidget* parent = nullptr);

    bool styled() const { return m_styled; }
    // Switching styling off drops every range's styles.
    void setStyled(bool styled);

    // The area's own font: "System" or an empty name is the system font.
    void setAreaFont(const QString& name);
    // The area's own size in points: 0 (or less) is the default size.
    void setAreaSize(double points);

    // Selects the text from its first character through its length.
    void selectAllText();
    void setSelectionFont(const QString& name);
    // 0 (or less, or no number) is the default size.
    void setSelectionSize(double points);
    void setSelectionBold(bool bold);
    void setSelectionItalic(bool italic);

protected:
    // Every paste and drop comes through here. Qt 6.4 reads the first of the
    // offered formats without looking whether there is one, and an X11
    // clipboard that no program owns offers none: that paste would crash.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void styleSelection(const QTextCharFormat& format);
    double defaultSize() const;

    bool m_styled = true;
};
