/*
 * Routes folder and URL opening to the installed opener, or else to a built-in one that passes
 * them to QDesktopServices, a folder as a local file URL.
 */
#include "app/opener.h"

#include <QDesktopServices>

#include "platform/service_slot.h"

namespace opener {
namespace {
class DesktopOpener : public Opener {
public:
    void openFolder(const QString& path) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

ServiceSlot<Opener*> installed;

Opener& current() {
    // Built on the first call, and used whenever no opener is installed.
    static DesktopOpener desktop;
    return *installed.getOr(&desktop);
}
} // namespace

Opener* setOpener(Opener* opener) {
    return installed.exchange(opener);
}

void openFolder(const QString& path) {
    current().openFolder(path);
}
void openUrl(const QUrl& url) {
    current().openUrl(url);
}

} // namespace opener
