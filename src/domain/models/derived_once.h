#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace nimbral {

namespace detail {
// The lock of one value's first derivation, one of a fixed set picked by its address: threads deriving
// different records side by side (a search over a large list) seldom wait for each other.
std::mutex &derivationMutex(const void *value);
} // namespace detail

// Values a record derives from its own immutable fields at their first read and then keeps, so building a
// million records does not pay for values only a few of them are ever asked for. Any number of threads may
// read; the first reader derives. A copy takes the values when they are already there.
//
// The values live out of line: until they are asked for, they cost the record one pointer, not their size.
template <typename T> class DerivedOnce {
public:
    DerivedOnce() = default;
    DerivedOnce(const DerivedOnce &other) : m_value(copyOf(other)) {}
    DerivedOnce(DerivedOnce &&other) noexcept : m_value(other.m_value.exchange(nullptr, std::memory_order_acq_rel)) {}
    DerivedOnce &operator=(const DerivedOnce &other) {
        if (this != &other) reset(copyOf(other));
        return *this;
    }
    DerivedOnce &operator=(DerivedOnce &&other) noexcept {
        if (this != &other) reset(other.m_value.exchange(nullptr, std::memory_order_acq_rel));
        return *this;
    }
    ~DerivedOnce() { delete m_value.load(std::memory_order_acquire); }

    // `derive()` gives the values; it must read only immutable fields of the record.
    template <typename Derive> const T &get(Derive &&derive) const {
        const T *value = m_value.load(std::memory_order_acquire);
        return value ? *value : deriveOnce(std::forward<Derive>(derive));
    }

private:
    template <typename Derive> const T &deriveOnce(Derive &&derive) const {
        const std::lock_guard<std::mutex> lock(detail::derivationMutex(this));
        if (const T *value = m_value.load(std::memory_order_relaxed)) return *value;
        T *value = new T(derive());
        m_value.store(value, std::memory_order_release);
        return *value;
    }
    static T *copyOf(const DerivedOnce &other) {
        const T *value = other.m_value.load(std::memory_order_acquire);
        return value ? new T(*value) : nullptr;
    }
    void reset(T *value) { delete m_value.exchange(value, std::memory_order_acq_rel); }

    mutable std::atomic<T *> m_value{nullptr};
};

} // namespace nimbral
