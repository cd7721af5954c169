#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nimbral::testing {

// Sets the given proxy variables and clears every other one, for the life of the object. curl reads them on the
// network thread whenever it opens a connection, and setenv() races getenv(): make it before the test's first
// request and let it end only after the last one has.
class ScopedProxyEnvironment {
public:
    explicit ScopedProxyEnvironment(std::initializer_list<std::pair<const char *, std::string>> values) {
        for (const char *name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            const char *old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto &[name, value] : values)
            setenv(name, value.c_str(), 1);
    }
    ~ScopedProxyEnvironment() {
        for (const auto &[name, old] : m_saved)
            if (old)
                setenv(name, old->c_str(), 1);
            else
                unsetenv(name);
    }
    ScopedProxyEnvironment(const ScopedProxyEnvironment &) = delete;
    ScopedProxyEnvironment &operator=(const ScopedProxyEnvironment &) = delete;

private:
    std::vector<std::pair<const char *, std::optional<std::string>>> m_saved;
};

} // namespace nimbral::testing
