#pragma once

class QWidget;

// A control without a help tag of its own shows none: Qt would show the help
// tag of the nearest container that has one (a tab panel's over its labels).
void showOwnHelpTagOnly(QWidget* control);
