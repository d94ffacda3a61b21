#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "model/lang.h"

namespace {

// The Swedish catalogue that distributions ship was made for an older Qt: it
// has the standard buttons under the button box's context, where this Qt asks
// for them under the platform theme's, and lacks two texts of the file dialog.
// Asked only after the catalogues, so a catalogue that has a text wins.
class GapTranslator : public QTranslator {
public:
    GapTranslator(QList<QTranslator*> catalogues, QObject* parent)
        : QTranslator(parent), m_catalogues(std::move(catalogues)) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QPlatformTheme") == 0) {
            for (const QTranslator* catalogue : m_catalogues) {
                const QString text =
                    catalogue->translate("QDialogButtonBox", source, disambiguation, n);
                if (!text.isEmpty()) return text;
            }
        } else if (qstrcmp(context, "QFileDialog") == 0) {
            if (qstrcmp(source, "&Choose") == 0) return lang::kCAP_CHOOSE_FOLDER();
            if (qstrcmp(source, "Look in:") == 0) return lang::kCAP_LOOK_IN();
        }
        return QString();
    }

private:
    QList<QTranslator*> m_catalogues;
};

} // namespace

QList<QTranslator*> installQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QList<QTranslator*> catalogues;
    // "qt" holds every module's texts where it is shipped whole, or refers to
    // "qtbase" and the others where it is split.
    for (const char* name : {"qt", "qtbase"}) {
        auto* catalogue = new QTranslator(&app);
        if (catalogue->load(swedish, QLatin1String(name), QStringLiteral("_"), folder))
            catalogues << catalogue;
        else
            delete catalogue;
    }
    if (catalogues.isEmpty()) return {};
    // The translator installed last is asked first.
    QList<QTranslator*> installed{new GapTranslator(catalogues, &app)};
    installed << catalogues;
    for (QTranslator* translator : std::as_const(installed))
        QCoreApplication::installTranslator(translator);
    return installed;
}
