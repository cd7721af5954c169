#pragma once

#include "core/time/instant.h"

#include <chrono>

namespace nimbral {

// Source of the current time; time-driven rules take one so tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;
    // The current moment as a UTC value.
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
};

// A clock that moves only when told.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Instant start = Instant()) : m_now(start.toUtc()) {}

    Instant now() const override { return m_now; }
    void set(Instant value) { m_now = value.toUtc(); }
    void advance(std::chrono::microseconds by) { m_now = m_now + by; }

private:
    Instant m_now;
};

} // namespace nimbral
