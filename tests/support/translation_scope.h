#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/app_identity.h"
#include "platform/localized_text.h"

// A program folder for one test whose translation file for the user's language
// holds the given lines ("key<TAB>text"); the program's own folder and its
// translations come back afterwards.
class TranslationScope {
public:
    explicit TranslationScope(const QByteArray& lines) {
        QDir(m_program.path()).mkpath(QStringLiteral("Resources/translations"));
        const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
        QFile file(m_program.path() +
                   QStringLiteral("/Resources/translations/%1.txt").arg(language));
        if (file.open(QIODevice::WriteOnly)) file.write(lines);
        appidentity::setProgramFolderOverride(m_program.path());
        localizedtext::reload();
    }
    ~TranslationScope() {
        appidentity::setProgramFolderOverride(QString());
        localizedtext::reload();
    }
    TranslationScope(const TranslationScope&) = delete;
    TranslationScope& operator=(const TranslationScope&) = delete;

private:
    QTemporaryDir m_program;
};
