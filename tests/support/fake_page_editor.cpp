/*
 * Records each input, then converts it. In Quark mode 65535 becomes 100 and 32767.5 becomes 50.
 * Names are matched case-insensitively, and the position in the list is the code.
 */
#include "fake_page_editor.h"

double FakePageEditor::getColorInputValue(double value) {
    colourInputs << value;
    return m_colours == Colours::Quark ? value * 100.0 / 65535.0 : value;
}

int32_t FakePageEditor::getJustificationInput(const QString& name) {
    justificationNames << name;
    const QStringList names{"left", "centered", "justified", "right", "force"};
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return 0;
}
