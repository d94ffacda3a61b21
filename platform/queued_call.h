#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNOLA_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VARNOLA_UNDER_TSAN 1
#endif
#ifdef VARNOLA_UNDER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// A call handed to the thread of another object through Qt's event queue, to
// run there after everything the posting thread did before it. Qt keeps that
// order with its own locks, which ThreadSanitizer cannot see in a Qt that is not
// built with it: every byte the call carries would look raced. Under
// ThreadSanitizer the call therefore says so itself: it releases once it is in
// the place where Qt keeps it, and acquires before it runs or is dropped there.
// Elsewhere it is the plain queued call.
namespace queuedcall {

#ifdef VARNOLA_UNDER_TSAN
template <typename Fn> class HandedOver {
public:
    explicit HandedOver(Fn fn) : m_fn(std::move(fn)) {}
    // The last move puts the call where Qt keeps it until it runs.
    HandedOver(HandedOver&& other) noexcept : m_fn(std::move(other.m_fn)) { __tsan_release(this); }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    ~HandedOver() { __tsan_acquire(this); }

    void operator()() {
        __tsan_acquire(this);
        m_fn();
    }

private:
    Fn m_fn;
};
#endif

template <typename Fn> void post(QObject* receiver, Fn fn) {
#ifdef VARNOLA_UNDER_TSAN
    QMetaObject::invokeMethod(receiver, HandedOver<Fn>(std::move(fn)), Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
#endif
}

} // namespace queuedcall
