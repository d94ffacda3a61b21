#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/layout_standin.h"
#include "platform/osascript_host.h"
#include "support/fake_script_host.h"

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

// A program in osascript's place that shows its arguments and its standard input.
class FakeOsascript : public ::testing::Test {
protected:
    QString program(const QByteArray& body) {
        const QString path = m_dir.filePath(QStringLiteral("osascript"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(FakeOsascript, ScriptGoesInOnStandardInputAndTheResultComesBack) {
    OsaScriptHost host(program("printf '%s|' \"$@\"\ncat\necho\n"));
    // Mac Roman in, UTF-8 to the process; the one line end of the output is dropped.
    const QString result = host.run(QByteArray("return \"\x81\"\rend"));
    EXPECT_EQ(result, QString::fromUtf8("-s|s|-|return \"Å\"\rend"));
}

TEST_F(FakeOsascript, AFailedScriptAnswersItsErrorNeverTheEmptyText) {
    OsaScriptHost failing(
        program("cat >/dev/null\necho '0:4: execution error: boom (-1728)' >&2\nexit 1\n"));
    EXPECT_EQ(failing.run("boom"), "0:4: execution error: boom (-1728)");

    OsaScriptHost silent(program("exit 1\n"));
    EXPECT_TRUE(silent.run("x").startsWith("execution error:"));

    OsaScriptHost missing(m_dir.filePath(QStringLiteral("no-such-program")));
    EXPECT_TRUE(missing.run("x").startsWith("execution error:"));
}

} // namespace
