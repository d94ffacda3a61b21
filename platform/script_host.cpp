#include "platform/script_host.h"

#include "platform/service_slot.h"

#ifdef Q_OS_MACOS
#include "platform/osascript_host.h"
#else
#include "platform/layout_standin.h"
#endif

namespace scripthost {
namespace {

ServiceSlot<ScriptHost*> installed;

ScriptHost& platformHost() {
#ifdef Q_OS_MACOS
    static OsaScriptHost host;
#else
    static LayoutStandIn host;
#endif
    return host;
}

} // namespace

ScriptHost& current() {
    return installed ? *installed.get() : platformHost();
}

ScriptHost* install(ScriptHost* host) {
    return installed.exchange(host);
}

QString failedScript(const QString& kind, const QString& message, int number) {
    // One arg call: a message holding "%1" must not take the number's place.
    return QStringLiteral("%1 error: %2 (%3)").arg(kind, message, QString::number(number));
}

} // namespace scripthost
