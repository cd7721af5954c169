#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace nimbral::testing {

// Sets TZ for the life of the object and restores the previous value after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *tz) {
        if (const char *old = std::getenv("TZ")) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace nimbral::testing
