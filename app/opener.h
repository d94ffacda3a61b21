#pragma once

#include <QString>
#include <QUrl>

// Opening a folder in the file browser and a file's URL in the default viewer.
// The program installs nothing: without an installed opener the desktop's own
// is used. Tests install one that records the calls.
namespace opener {

class Opener {
public:
    virtual ~Opener() = default;
    virtual void openFolder(const QString& path) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

// Installs the opener (not owned); nullptr restores the desktop's. Answers the
// one installed before.
Opener* setOpener(Opener* opener);

void openFolder(const QString& path);
void openUrl(const QUrl& url);

} // namespace opener
