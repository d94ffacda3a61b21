/*
 * A modal dialog that reads one width. The constructor sizes the window, then builds a
 * right-aligned text field and an OK/Cancel bar whose signals lead to the two click handlers.
 * getWidth or editWidth focuses the field, blocks in exec, then returns AdWidth, which only OK
 * sets.
 */
#include "set_editor/frm_new_ad_width.h"

#include <QLineEdit>

#include "controls/cont_ok.h"
#include "controls/window_builder.h"
#include "model/misc.h"

frmNewAdWidth::frmNewAdWidth(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
}

void frmNewAdWidth::Layout() {
    // A fixed title: a translation does not replace it.
    setWindowTitle(QStringLiteral("Annonsbredd"));
    setWindowFlags(Qt::Dialog | kTitleBarFlags);
    setModal(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(242, 104);
}

void frmNewAdWidth::CreateControls() {
    WindowBuilder build(this);
    CreateControls0(build);
    build.finish();
}

void frmNewAdWidth::CreateControls0(WindowBuilder& build) {
    m_txtAdwidth =
        build.field("txtAdwidth", this, {20, 14, 202, 22}, 0, QString(), QString(), Qt::AlignRight);
    m_zvOkControl1 = build.make<contOk>("zvOkControl1", this, {25, 52, 217, 32}, 1);
    connect(m_zvOkControl1, &contOk::OkClick, this, &frmNewAdWidth::zvOkControl1_OkClick);
    connect(m_zvOkControl1, &contOk::CancelClick, this, &frmNewAdWidth::zvOkControl1_CancelClick);
}

double frmNewAdWidth::getWidth() {
    txtAdwidth()->setFocus();
    // exec returns only after accept or reject, so AdWidth is read after the user's choice.
    exec();
    return AdWidth;
}

double frmNewAdWidth::editWidth(const QString& width) {
    txtAdwidth()->setFocus();
    txtAdwidth()->setText(width);
    exec();
    return AdWidth;
}

void frmNewAdWidth::zvOkControl1_OkClick() {
    // AdWidth must be set before accept, because accept ends exec and the caller reads AdWidth at
    // once.
    AdWidth = misc::readTypedNumber(txtAdwidth()->text());
    accept();
}

void frmNewAdWidth::zvOkControl1_CancelClick() {
    // Rejecting leaves AdWidth untouched, so the caller gets 0.0 unless an earlier OK set it.
    reject();
}
