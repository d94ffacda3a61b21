#include <QCoreApplication>
#include <QProperty>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include "object_editor/shortcut_popup.h"

namespace {

struct TypeAhead : ::testing::Test {
    TypeAhead() {
        popup.addItems({"Courier", "bodoni", "Baskerville", "Bembo", "Be", "bbX", "Eurostile"});
        popup.setCurrentIndex(0);
    }
    void type(const char* keys) { QTest::keyClicks(&popup, keys); }
    QString selected() const { return popup.currentText(); }
    zvShortcutPopupTimer* timer() { return popup.findChild<zvShortcutPopupTimer*>(); }

    zvShortcutPopup popup;
};

TEST_F(TypeAhead, PrefixGrowsIgnoringCaseFromTheFirstRow) {
    QSignalSpy changes(&popup, &QComboBox::currentIndexChanged);
    type("b");
    EXPECT_EQ(selected(), "bodoni");
    type("E");
    EXPECT_EQ(selected(), "Bembo");
    EXPECT_EQ(popup.cache, "bE");
    EXPECT_EQ(changes.count(), 2);

    // The same letter twice is a two-letter prefix, not a step to the next row.
    popup.action();
    type("bb");
    EXPECT_EQ(selected(), "bbX");

    // The selected row is not preferred; a row shorter than the prefix never
    // matches.
    popup.action();
    type("bemb");
    EXPECT_EQ(selected(), "Bembo");
    popup.action();
    type("b");
    EXPECT_EQ(selected(), "bodoni");
}

TEST_F(TypeAhead, NoMatchKeepsTheRowUntilThePrefixIsCleared) {
    type("bq");
    EXPECT_EQ(selected(), "bodoni");
    type("e");
    EXPECT_EQ(selected(), "bodoni");
    EXPECT_EQ(popup.cache, "bqe");

    ASSERT_NE(timer(), nullptr);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_TRUE(timer()->isSingleShot());
    EXPECT_EQ(timer()->interval(), 1000);
    timer()->Event_Action();
    EXPECT_TRUE(popup.cache.isEmpty());
    type("e");
    EXPECT_EQ(selected(), "Eurostile");
}

TEST_F(TypeAhead, PrefixLastsOneSecondAfterTheLastKey) {
    // Every start of the count, a restart included, turns the timer on anew.
    int starts = 0;
    const QPropertyNotifier counting = timer()->bindableActive().addNotifier([&] {
        if (timer()->isActive()) ++starts;
    });
    type("b");
    EXPECT_EQ(starts, 1);
    type("e");
    EXPECT_EQ(starts, 2); // the second key started the count anew
    EXPECT_EQ(popup.cache, "be");
    EXPECT_EQ(timer()->interval(), 1000);

    // The count runs out, as the event loop would tell it.
    QTimerEvent expiry(timer()->timerId());
    QCoreApplication::sendEvent(timer(), &expiry);
    EXPECT_TRUE(popup.cache.isEmpty());
    EXPECT_FALSE(timer()->isActive());
    type("e");
    EXPECT_EQ(selected(), "Eurostile");
}

TEST_F(TypeAhead, OtherKeysJoinThePrefixAndAreHandledAsUsual) {
    type("c");
    QTest::keyClick(&popup, Qt::Key_Backspace);
    EXPECT_EQ(popup.cache, "c\b");
    QTest::keyClick(&popup, Qt::Key_Down);
    EXPECT_EQ(popup.cache.size(), 3);
    EXPECT_EQ(selected(), "bodoni"); // the arrow still moved the selection
    type("o");
    EXPECT_EQ(selected(), "bodoni");

    popup.action();
    QTest::keyClick(&popup, Qt::Key_Shift);
    EXPECT_TRUE(popup.cache.isEmpty());
}

TEST(TypeAheadPopup, EmptyPopupKeepsThePrefixAndSelectsNothing) {
    zvShortcutPopup popup;
    QTest::keyClicks(&popup, "x");
    EXPECT_EQ(popup.cache, "x");
    EXPECT_EQ(popup.currentIndex(), -1);
    popup.findChild<zvShortcutPopupTimer*>()->Event_Action();
    EXPECT_TRUE(popup.cache.isEmpty());
}

TEST_F(TypeAhead, TimerAfterCloseClearsNothing) {
    type("b");
    popup.Event_Close();
    EXPECT_TRUE(timer()->isActive());
    timer()->Event_Action();
    EXPECT_EQ(popup.cache, "b");
}

} // namespace
