/*
 * Flattens the window's controls into one chain and makes it Qt's tab order. appendChain starts at
 * the window, sorts the controls whose parent is the current widget by place, and descends into
 * group boxes, tab pages and stacked pages where the container stands, so their controls follow in
 * place order.
 */
#include "controls/focus_order.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>

#include "controls/cont_ok.h"

namespace {
// Controls are reached only through the window, group boxes and the pages of tab and stacked
// widgets; one under any other parent stays out of the chain.
void appendChain(QWidget* parent, const QList<FocusPlace>& controls, QList<QWidget*>& chain) {
    QList<FocusPlace> children;
    for (const FocusPlace& control : controls)
        if (control.place >= 0 && control.widget->parentWidget() == parent)
            children.append(control);
    std::stable_sort(children.begin(), children.end(),
                     [](const FocusPlace& a, const FocusPlace& b) { return a.place < b.place; });
    for (const FocusPlace& control : std::as_const(children)) {
        QWidget* widget = control.widget;
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            chain.append(tabs);
            for (int i = 0; i < tabs->count(); ++i)
                appendChain(tabs->widget(i), controls, chain);
        } else if (auto* pages = qobject_cast<QStackedWidget*>(widget)) {
            for (int i = 0; i < pages->count(); ++i)
                appendChain(pages->widget(i), controls, chain);
        } else if (auto* bar = qobject_cast<contOk*>(widget)) {
            chain << bar->btnUserChoice(0) << bar->btnUserChoice(1);
        } else if (qobject_cast<QGroupBox*>(widget)) {
            appendChain(widget, controls, chain);
        } else {
            chain.append(widget);
        }
    }
}
} // namespace

void applyFocusOrder(QWidget* window, const QList<FocusPlace>& controls) {
    QList<QWidget*> chain;
    appendChain(window, controls, chain);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
