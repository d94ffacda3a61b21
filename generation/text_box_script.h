#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class zvAdObject;

// What the text box scripts of both page editors read from a box the same way.
namespace textboxscript {

// The edges of a box on its ad, in millimetres from the page's top left.
struct Bounds {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

// One geometry text of a box: a text holding "%" anywhere is a percentage of
// the ad's size, any other text is millimetres; the number is read as the
// editor's fields read it, with a point or the locale's decimal mark.
double geometryValue(const QString& text, double adSize);

// X and Width against the ad's width, Y and Height against its height; the
// width and height are added to the left and top edges.
Bounds boxBounds(const zvAdObject& box, double adWidth, double adHeight);

// A colour is used only when all four components are 0 or more; the program
// writes -1 in all four for no colour.
bool isColour(double c, double m, double y, double k);

// The application's name of a code from a table indexed by code; null for a
// code outside the table, for which the scripts send no line.
template <typename Char, std::size_t N>
const Char* nameOfCode(const Char* const (&names)[N], int32_t code) {
    return code >= 0 && static_cast<std::size_t>(code) < N ? names[code] : nullptr;
}

} // namespace textboxscript
