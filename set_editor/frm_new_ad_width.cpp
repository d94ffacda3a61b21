#include "set_editor/frm_new_ad_width.h"

#include <QLineEdit>
#include <limits>

#include "controls/cont_ok.h"
#include "model/misc.h"
#include "controls/cont_ok.h"

frmNewAdWidth::frmNewAdWidth(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
}

QLineEdit* frmNewAdWidth::txtAdwidth() const {
    return findChild<QLineEdit*>(QStringLiteral("txtAdwidth"));
}

contOk* frmNewAdWidth::zvOkControl1() const {
    return findChild<contOk*>(QStringLiteral("zvOkControl1"));
}

void frmNewAdWidth::Layout() {
    setWindowTitle(QStringLiteral("Annonsbredd"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(242, 104);
}

void frmNewAdWidth::CreateControls() {
    _CreateControls0();
}

void frmNewAdWidth::_CreateControls0() {
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("txtAdwidth"));
    field->setGeometry(20, 14, 202, 22);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setMaxLength(std::numeric_limits<int>::max());

    auto* bar = new contOk(this);
    bar->setObjectName(QStringLiteral("zvOkControl1"));
    bar->setGeometry(25, 52, 217, 32);
    connect(bar, &contOk::OkClick, this, &frmNewAdWidth::zvOkControl1_OkClick);
    connect(bar, &contOk::CancelClick, this, &frmNewAdWidth::zvOkControl1_CancelClick);
    setTabOrder(field, bar->btnUserChoice(0));
    setTabOrder(bar->btnUserChoice(0), bar->btnUserChoice(1));
}

double frmNewAdWidth::getWidth() {
    txtAdwidth()->setFocus();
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
    AdWidth = misc::readTypedNumber(txtAdwidth()->text());
    accept();
}

void frmNewAdWidth::zvOkControl1_CancelClick() {
    reject();
}
