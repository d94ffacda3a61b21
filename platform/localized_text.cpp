/*
 * Keeps one table of translations for the whole process, filled from the file of the user's
 * language by the first lookup after start or after reload. reload only marks the table stale, so
 * the file is read at the next lookup rather than at once.
 */
#include "platform/localized_text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>

#include "platform/app_identity.h"

namespace localizedtext {
namespace {

struct Translations {
    bool loaded = false;
    QHash<QString, QString> texts;
};

Translations& translations() {
    static Translations store;
    return store;
}

void load(Translations& store) {
    // Marked loaded before anything can fail, so a missing folder or file leaves an empty table
    // and is not tried again at every lookup.
    store.loaded = true;
    store.texts.clear();
    const QString resources = appidentity::resourceFolder();
    if (resources.isEmpty()) return;
    // Only the language part of the locale name is used: "sv_SE" looks for "sv.txt".
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    QFile file(QDir(resources).filePath(QStringLiteral("translations/%1.txt").arg(language)));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        // Lines without a tab or with an empty key are skipped; a later line with the same key
        // replaces the earlier one.
        if (tab <= 0) continue;
        store.texts.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
}

} // namespace

QString lookup(const QString& key, const QString& defaultText) {
    Translations& store = translations();
    if (!store.loaded) load(store);
    const auto found = store.texts.constFind(key);
    return found == store.texts.constEnd() ? defaultText : found.value();
}

void reload() {
    translations().loaded = false;
}

} // namespace localizedtext
