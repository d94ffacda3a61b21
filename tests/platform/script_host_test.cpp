#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/coop.h"
#include "platform/layout_standin.h"
#include "platform/osascript_host.h"
#include "support/fake_osascript.h"
#include "support/fake_script_host.h"
#include "support/time_slice_scope.h"

namespace {

TEST(ScriptHost, ThePlatformsOwnHostUnlessOneIsInstalled) {
#ifndef Q_OS_MACOS
    EXPECT_NE(dynamic_cast<LayoutStandIn*>(&scripthost::current()), nullptr);
#endif
    scripthost::ScriptHost* own = &scripthost::current();
    {
        FakeScriptHost fake;
        EXPECT_EQ(&scripthost::current(), &fake);
    }
    EXPECT_EQ(&scripthost::current(), own);
}

TEST(ScriptHost, AFailedScriptsAnswerKeepsItsMessageAsWritten) {
    EXPECT_EQ(scripthost::failedScript("execution", "File %1 wasn't found.", -43),
              "execution error: File %1 wasn't found. (-43)");
}

// A program in osascript's place that shows its arguments and its standard input.
class OsascriptHost : public ::testing::Test {
protected:
    QString program(const QByteArray& body) { return m_fake.program(body); }

    FakeOsascript m_fake;
};

TEST_F(OsascriptHost, ScriptGoesInOnStandardInputAndTheResultComesBack) {
    OsaScriptHost host(program("printf '%s|' \"$@\"\ncat\necho\n"));
    // Mac Roman in, UTF-8 to the process; the one line end of the output is dropped.
    const QString result = host.run(QByteArray("return \"\x81\"\rend"));
    EXPECT_EQ(result, QString::fromUtf8("-s|s|-|return \"Å\"\rend"));
}

TEST_F(OsascriptHost, AFailedScriptAnswersItsErrorNeverTheEmptyText) {
    OsaScriptHost failing(
        program("cat >/dev/null\necho '0:4: execution error: boom (-1728)' >&2\nexit 1\n"));
    EXPECT_EQ(failing.run("boom"), "0:4: execution error: boom (-1728)");

    OsaScriptHost silent(program("exit 1\n"));
    EXPECT_TRUE(silent.run("x").startsWith("execution error:"));

    OsaScriptHost missing(m_fake.folder() + "/no-such-program");
    EXPECT_TRUE(missing.run("x").startsWith("execution error:"));
}

TEST_F(OsascriptHost, InsideTheWorkerTheEventLoopGoesOnUntilTheScriptEnds) {
    const TimeSliceScope everyYield;
    OsaScriptHost host(m_fake.waitingProgram());
    QString result;
    EXPECT_TRUE(coop::runCooperatively([&] {
        // The script ends only when a handler on the main stack lets it.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (m_fake.started()) m_fake.letGo();
        });
        ticker.start(5);
        result = host.run("return \"OK\"");
    }));
    EXPECT_EQ(result, "\"OK\"");

    // Outside the worker the caller is held: no event is handled meanwhile.
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    OsaScriptHost quick(program("cat >/dev/null\nprintf '\"OK\"\\n'\n"));
    EXPECT_EQ(quick.run("return \"OK\""), "\"OK\"");
    EXPECT_FALSE(handled);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled);
}

} // namespace
