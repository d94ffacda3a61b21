/*
 * Gives each test a fresh AppShell whose exit codes are appended to exits rather than ending the
 * event loop, with its menu bound so menu commands can be dispatched. TearDown destroys the shell,
 * then releases the settings, then runs the base cleanup.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/app_shell.h"
#include "app_fixture.h"
#include "model/misc.h"
#include "plist/settings_file.h"

// The shell with its exits recorded instead of ending the test's event loop.
class Shell : public AppFixture {
protected:
    void SetUp() override {
        // Emptied so a test can see that a start fills it again.
        misc::fonts.clear();
        shell = std::make_unique<AppShell>([this](int code) { exits << code; });
        shell->bindMenu();
    }
    void TearDown() override {
        shell.reset();
        preferences::releaseSettings();
        AppFixture::TearDown();
    }

    frmMain* mainWindow() const { return frmMain::current(); }
    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < mainWindow()->listAd()->topLevelItemCount(); ++i)
            texts << mainWindow()->listAd()->topLevelItem(i)->text(0);
        return texts;
    }
    QString tmpFolder() const { return home.programFolder() + "/tmp"; }
    QString lockFile() const { return home.programFolder() + "/Varnola.lock"; }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        // An unreadable or absent path reads as "missing", so two absent reads compare equal.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QList<int> exits;
    std::unique_ptr<AppShell> shell;
};
