#pragma once

#include <QString>

#include "plist/plist_dict.h"

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

// Keeps the visible state of windows and controls in a property-list node and
// puts it back later. A control is named by its object name; list boxes and
// popup menus also by their index in a control array, the integer property
// "controlIndex", or the lowest 32-bit integer for a control outside any array.
// The program itself calls none of these.
namespace controlstate {

// "name.index" for list boxes and popup menus.
QString controlKey(const QWidget& control);

// A dict under the key: "windowName" = the title, "WindowPos" = left, top,
// width and height.
void SetWindow(plistDict& node, const QString& key, const QWidget& window);
// Stores the window's state first when the key is missing.
void GetWindow(plistDict& node, const QString& key, QWidget& window);
void AppendWindow(plistDict& node, const QWidget& window);

// A dict under the control's key: "default" = the first-column text of the
// selected row, "elements" = the rows (strings, or arrays of cell texts when
// the list has several columns).
void SetListbox(plistDict& node, const QAbstractItemView& listBox);
// Adds the stored rows after the rows the list holds, and selects the stored
// default row when select is true.
void GetListbox(plistDict& node, QAbstractItemView& listBox, bool select);
void AppendListbox(plistDict& node, const QAbstractItemView& listBox);

void SetPopup(plistDict& node, const QComboBox& popup);
void GetPopup(plistDict& node, QComboBox& popup, bool select);
void AppendPopup(plistDict& node, const QComboBox& popup);

// A boolean, or a string, under the control's bare name.
void SetCheckbox(plistDict& node, const QCheckBox& checkBox);
void GetCheckbox(plistDict& node, QCheckBox& checkBox);
void SetRadio(plistDict& node, const QRadioButton& radio);
void GetRadio(plistDict& node, QRadioButton& radio);
void SetEditField(plistDict& node, const QLineEdit& field);
void GetEditField(plistDict& node, QLineEdit& field);
void SetEditField(plistDict& node, const QPlainTextEdit& field);
void GetEditField(plistDict& node, QPlainTextEdit& field);
void SetStaticText(plistDict& node, const QLabel& label);
void GetStaticText(plistDict& node, QLabel& label);

} // namespace controlstate
