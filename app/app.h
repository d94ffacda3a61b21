#pragma once

#include <QApplication>
#include <QString>
#include <memory>

#include "app/app_shell.h"
#include "app/message_box_service.h"

// The application object: it installs the message boxes and the menu bar when it
// is made, runs the Open event and then the event loop, and releases everything
// of the program before the framework goes.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // The application object, or null when the application is not an App.
    static App* instance();

    // The product name; empty until the Open event has set it.
    QString AppName() const;

    AppShell& shell() { return *m_shell; }

    // The Open event, then the event loop unless the Open event has quit already
    // (a quit before the loop runs would otherwise be lost). Answers the exit code.
    int run();

private:
    MessageBoxService m_messageBoxes;
    dialogs::DialogService* m_previousDialogs = nullptr;
    std::unique_ptr<AppShell> m_shell;
};
