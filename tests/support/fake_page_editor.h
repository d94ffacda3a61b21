#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "generation/page_editor.h"

// A page editor for tests: converts colour components like QuarkXPress
// (0-65535 to percent) or like InDesign (unchanged), maps a few alignment names
// to codes, and records what it was asked.
class FakePageEditor : public zvPageEditor {
public:
    enum class Colours { Quark, InDesign };
    explicit FakePageEditor(Colours colours = Colours::Quark) : m_colours(colours) {}

    double getColorInputValue(double value) override;
    // "left" 0, "centered" 1, "justified" 2, "right" 3, "force" 4, else 0.
    int32_t getJustificationInput(const QString& name) override;

    QList<double> colourInputs;
    QStringList justificationNames;

private:
    Colours m_colours;
};
