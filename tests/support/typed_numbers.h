#pragma once

#include <QLocale>

// Texts a user types into a number field, and what they read as: with the
// Swedish locale a comma and a point are both decimal marks; where the point
// is the locale's own mark a comma ends the number.
struct TypedNumber {
    const char* text;
    double swedish;
    double point;

    double readIn(const QLocale& locale) const {
        return locale.decimalPoint() == QLatin1String(",") ? swedish : point;
    }
};

inline constexpr TypedNumber kTypedNumbers[] = {
    {"7.5", 7.5, 7.5},    {"50,5", 50.5, 50}, {"12,5", 12.5, 12},
    {"62.5", 62.5, 62.5}, {"", 0, 0},         {"abc", 0, 0},
};
