/*
 * Checks that message boxes and questions go through whichever dialog service is installed. The
 * service records each box and answers questions in the order the answers were queued. With no
 * service installed, a question answers 1.
 */
#include <gtest/gtest.h>

#include "model/dialogs.h"
#include "support/scripted_dialogs.h"

namespace {

TEST(Dialogs, BoxesGoThroughTheInstalledService) {
    ScriptedDialogs dialogs;
    // A plain message box is recorded even before any answer is queued.
    dialogs::DisplayDialog("", "Sökvägen till dokumentmallen är felaktig.");
    dialogs.answer(0);
    dialogs.answer(2);
    EXPECT_EQ(dialogs::DisplayDialog("", "Vill du avsluta programmet?", "Ja", "Avbryt", ""), 0);
    EXPECT_EQ(dialogs::DisplayDialog("", "Fråga", "A", "B", "C"), 2);
    EXPECT_EQ(dialogs::DisplayDialog("", "Fråga", "A", "B", ""), 1); // script ran out: cancel

    // One message box and three questions.
    ASSERT_EQ(dialogs.shown().size(), 4);
    EXPECT_FALSE(dialogs.shown()[0].question);
    EXPECT_EQ(dialogs.shown()[0].message, "Sökvägen till dokumentmallen är felaktig.");
    EXPECT_TRUE(dialogs.shown()[1].question);
    EXPECT_EQ(dialogs.shown()[1].action, "Ja");
    EXPECT_EQ(dialogs.shown()[1].cancel, "Avbryt");
    EXPECT_EQ(dialogs.shown()[1].alternate, "");
}

TEST(Dialogs, WithoutAServiceAQuestionNeverConsents) {
    dialogs::DialogService* before = dialogs::setService(nullptr);
    // Index 1 is the cancel answer, so nothing proceeds without a service.
    EXPECT_EQ(dialogs::DisplayDialog("", "Vill du avsluta programmet?", "Ja", "Avbryt", ""), 1);
    dialogs::DisplayDialog("", "nothing to see");
    dialogs::setService(before);
}

} // namespace
