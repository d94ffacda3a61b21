/*
 * Checks that applyFocusOrder links widgets into the tab chain by place: a group's children come
 * in order at the group's place, the contOk bar adds its two choice buttons at its own, and place
 * -1 never falls between them.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "controls/cont_ok.h"
#include "controls/focus_order.h"

namespace {

TEST(FocusOrder, ParentsByPlaceWithGroupsAndTheBarInline) {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* group = new QGroupBox(&window);
    auto* inner0 = new QLineEdit(group);
    auto* inner1 = new QLineEdit(group);
    auto* skipped = new QLineEdit(&window);
    auto* bar = new contOk(&window);
    applyFocusOrder(&window,
                    {{bar, 3}, {inner1, 1}, {group, 2}, {inner0, 0}, {first, 0}, {skipped, -1}});

    const QList<QWidget*> expected{first, inner0, inner1, bar->btnUserChoice(0),
                                   bar->btnUserChoice(1)};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // Walk to the next widget that takes focus by tab.
        QWidget* next = expected[i - 1]->nextInFocusChain();
        // Widgets without tab focus are passed over, and reaching the window ends a walk that
        // missed.
        while (next != expected[i] && next != &window && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i]) << "after place " << i - 1;
    }
}

} // namespace
