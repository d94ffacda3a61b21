#pragma once

#include <QLocale>

// The two locales the tests mean: one that writes numbers with a point, and the
// users' own, with a comma.
inline const QLocale kPointLocale(QLocale::English, QLocale::UnitedStates);
inline const QLocale kSwedishLocale(QLocale::Swedish, QLocale::Sweden);

// Sets the default locale for one test and restores the one before.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : m_before(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_before;
};
