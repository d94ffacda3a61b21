/*
 * Turns a box's stored geometry texts into millimetre edges measured against the ad's size, and
 * tells a real colour apart from the no-colour mark.
 */
#include "generation/text_box_script.h"

#include "model/ad_object.h"
#include "model/misc.h"

namespace textboxscript {

// When the text reads as 50 and holds "%", an ad 120 mm wide gives 50 * 120 / 100 = 60 mm; "30"
// without "%" stays 30.
double geometryValue(const QString& text, double adSize) {
    const double number = misc::readTypedNumber(text);
    return text.contains(QLatin1Char('%')) ? number * adSize / 100.0 : number;
}

Bounds boxBounds(const zvAdObject& box, double adWidth, double adHeight) {
    Bounds bounds;
    bounds.left = geometryValue(box.X(), adWidth);
    bounds.top = geometryValue(box.Y(), adHeight);
    // Bottom and right are edges, so the height and width are added to the top and left.
    bounds.bottom = bounds.top + geometryValue(box.Height(), adHeight);
    bounds.right = bounds.left + geometryValue(box.Width(), adWidth);
    return bounds;
}

bool isColour(double c, double m, double y, double k) {
    return c >= 0 && m >= 0 && y >= 0 && k >= 0;
}

} // namespace textboxscript
