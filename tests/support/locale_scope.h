#pragma once

#include <QLocale>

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
