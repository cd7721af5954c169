#pragma once

#include <functional>
#include <utility>

namespace nimbral {

// When a pane's view model recomputes. Shown, every change does; offstage, changes only mark it stale and
// it recomputes once when shown again, so a large hidden catalogue stays idle. A language change
// recomputes it shown or hidden, since its texts come from the language's tables.
class PaneDormancy {
public:
    explicit PaneDormancy(std::function<void()> recompute, bool active = false)
        : m_recompute(std::move(recompute)), m_active(active) {}

    bool isActive() const { return m_active; }
    bool isStale() const { return m_stale; }

    void setActive(bool active) {
        m_active = active;
        if (m_active && m_stale) _run();
    }
    // A controller notification or a playback snapshot.
    void changed() {
        if (m_active)
            _run();
        else
            m_stale = true;
    }
    void languageChanged() { _run(); }

private:
    void _run() {
        m_stale = false;
        m_recompute();
    }

    std::function<void()> m_recompute;
    bool m_active = false;
    bool m_stale = false;
};

} // namespace nimbral
