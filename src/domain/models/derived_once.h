#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace nimbral {

namespace detail {
// One lock for every first derivation: each record derives once, so it is rarely waited for.
std::mutex &derivationMutex();
} // namespace detail

// Values a record derives from its own immutable fields at their first read and then keeps, so building a
// million records does not pay for values only a few of them are ever asked for. Any number of threads may
// read; the first reader derives. A copy takes the values when they are already there.
template <typename T> class DerivedOnce {
public:
    DerivedOnce() = default;
    DerivedOnce(const DerivedOnce &other) { copyFrom(other); }
    DerivedOnce &operator=(const DerivedOnce &other) {
        if (this != &other) copyFrom(other);
        return *this;
    }

    // `derive()` gives the values; it must read only immutable fields of the record.
    template <typename Derive> const T &get(Derive &&derive) const {
        if (!m_ready.load(std::memory_order_acquire)) deriveOnce(std::forward<Derive>(derive));
        return m_value;
    }

private:
    template <typename Derive> void deriveOnce(Derive &&derive) const {
        const std::lock_guard<std::mutex> lock(detail::derivationMutex());
        if (m_ready.load(std::memory_order_relaxed)) return;
        m_value = derive();
        m_ready.store(true, std::memory_order_release);
    }
    void copyFrom(const DerivedOnce &other) {
        const bool ready = other.m_ready.load(std::memory_order_acquire);
        m_value = ready ? other.m_value : T();
        m_ready.store(ready, std::memory_order_relaxed);
    }

    mutable T m_value{};
    mutable std::atomic<bool> m_ready{false};
};

} // namespace nimbral
