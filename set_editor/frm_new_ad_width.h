#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class WindowBuilder;
class contOk;

// The small modal dialog that asks for one ad width. Made anew for each use;
// getWidth or editWidth shows it and answers the width, 0 for none (Cancel, the
// close box, or a text that reads as 0).
class frmNewAdWidth : public QDialog {
    Q_OBJECT
public:
    explicit frmNewAdWidth(QWidget* parent = nullptr);

    QLineEdit* txtAdwidth() const { return m_txtAdwidth; }
    contOk* zvOkControl1() const { return m_zvOkControl1; }

    double getWidth();
    // Shows the text as given (a row of the widths list) for change.
    double editWidth(const QString& width);

protected:
    double AdWidth = 0.0;

private:
    void Layout();
    void CreateControls();
    void CreateControls0(WindowBuilder& build);

    void zvOkControl1_OkClick();
    void zvOkControl1_CancelClick();

    QLineEdit* m_txtAdwidth = nullptr;
    contOk* m_zvOkControl1 = nullptr;
};
