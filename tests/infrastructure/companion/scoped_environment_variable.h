#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace nimbral::testing {

// Sets or removes one environment variable for a scope and puts back what was there.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char *name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) m_saved = qgetenv(name);
        set(value);
    }
    ~ScopedEnvironmentVariable() { set(m_saved); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

    void set(const std::optional<QByteArray> &value) const {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace nimbral::testing
