#pragma once

#include <chrono>

#include "platform/coop.h"

// Sets the worker's time slice for one test and restores the one before. The
// default, zero, gives the event loop its turn at every yield, so that a test
// sees each yield.
class TimeSliceScope {
public:
    explicit TimeSliceScope(std::chrono::microseconds slice = std::chrono::microseconds{0})
        : m_before(coop::setTimeSlice(slice)) {}
    ~TimeSliceScope() { coop::setTimeSlice(m_before); }
    TimeSliceScope(const TimeSliceScope&) = delete;
    TimeSliceScope& operator=(const TimeSliceScope&) = delete;

private:
    std::chrono::microseconds m_before;
};
