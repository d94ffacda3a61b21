#pragma once

#include <utility>

// The one installed value of a service the program reaches through a seam: a
// pointer (not owned) or a std::function. Empty until something is installed;
// the caller decides what an empty slot means, mostly the platform's own
// service. Tests exchange their fakes in and the value before back.
template <typename T> class ServiceSlot {
public:
    constexpr ServiceSlot() = default;

    // The installed value; empty (null) when none is.
    const T& get() const { return m_value; }
    explicit operator bool() const { return static_cast<bool>(m_value); }
    // The installed value, or fallback when none is.
    T getOr(T fallback) const { return m_value ? m_value : std::move(fallback); }

    // Installs value (an empty one uninstalls); answers the one installed before.
    T exchange(T value) { return std::exchange(m_value, std::move(value)); }

private:
    T m_value{};
};
