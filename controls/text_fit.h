#pragma once

#include <QSize>
#include <QString>

class QComboBox;
class QLineEdit;

// Controls placed at fixed sizes show their values whole with the platform's
// fonts: where a value would be cut, the control's font is made smaller.

// The size a line edit needs to show the text whole, reckoned as its size hint
// reckons its usual width.
QSize lineEditSizeFor(const QLineEdit* field, const QString& text);

// Makes the field's font smaller, as far as it stays readable, until the
// sample fits the field's width.
void fitTextInto(QLineEdit* field, const QString& sample);
// The same for a popup menu and its longest row.
void fitRowsInto(QComboBox* popup);
