#include "app/opener.h"

#include <QDesktopServices>

namespace opener {
namespace {
class DesktopOpener : public Opener {
public:
    void openFolder(const QString& path) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

Opener*& installed() {
    static Opener* current = nullptr;
    return current;
}

Opener& current() {
    static DesktopOpener desktop;
    return installed() ? *installed() : desktop;
}
} // namespace

Opener* setOpener(Opener* opener) {
    Opener* before = installed();
    installed() = opener;
    return before;
}

void openFolder(const QString& path) {
    current().openFolder(path);
}
void openUrl(const QUrl& url) {
    current().openUrl(url);
}

} // namespace opener
