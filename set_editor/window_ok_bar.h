#pragma once

#include <cstdint>

#include "controls/cont_ok.h"

// The OK/Cancel bar as an editor window embeds it: a bar of the window's own that
// knows the window holding it and its index there, and nothing more.
class WindowOkBar : public contOk {
public:
    explicit WindowOkBar(QWidget* parent) : contOk(parent) {}

    void _SetWindow(QWidget* window) { ownerWindow = window; }
    QWidget* Window() const { return ownerWindow; }
    int32_t _Index() const { return Index; }
    void _SetIndex(int32_t index) { Index = index; }

    int32_t Index = 0;

private:
    QWidget* ownerWindow = nullptr;
};
