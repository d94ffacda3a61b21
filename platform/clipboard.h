#pragma once

#include <QString>

// The system clipboard's text. The real clipboard is the application's; tests
// install a service of their own.
namespace clipboard {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual QString text() = 0;
    virtual void setText(const QString& text) = 0;
};

// Installs the service (not owned); nullptr goes back to the system clipboard.
// Answers the one before.
ClipboardService* setService(ClipboardService* service);

// Without a GUI application there is no clipboard: the text is empty and
// setting it does nothing.
QString text();
void setText(const QString& text);

} // namespace clipboard
