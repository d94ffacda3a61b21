#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <utility>

class QComboBox;
class QLineEdit;

// Controls placed at fixed sizes show their values whole with the platform's
// fonts: where a value would be cut, the control's font is made smaller.

// The size a line edit needs to show the text whole, reckoned as its size hint
// reckons its usual width.
QSize lineEditSizeFor(const QLineEdit* field, const QString& text);

// Makes the fields' font smaller, one size for all of them, as far as it stays
// readable, until each field shows its widest value whole: fields of one row
// never mix font sizes.
void fitTextsInto(const QList<std::pair<QLineEdit*, QString>>& fields);
// The same for a popup menu and its longest row.
void fitRowsInto(QComboBox* popup);
