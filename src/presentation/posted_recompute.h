#pragma once

#include <QObject>
#include <functional>

namespace nimbral {

// The recompute schedule of a pane's view model: any number of changes in one event-loop turn cost one
// recompute at the next turn; while the pane is hidden changes only mark it stale, and showing it again
// recomputes once. UI thread only; lives inside its owner.
class PostedRecompute {
public:
    PostedRecompute(QObject &owner, std::function<void()> recompute);

    // The controller changed: a recompute now if shown, later if hidden.
    void changed();
    // A recompute at the next turn whether shown or not (a language change reaches hidden panes too).
    void post();
    // Called by the recompute itself.
    void done();
    // True when the pane became shown with changes to catch up on.
    bool setActive(bool active);

    bool isActive() const { return m_active; }
    bool isPending() const { return m_posted; }

private:
    QObject &m_owner;
    std::function<void()> m_recompute;
    bool m_active = true;
    bool m_posted = false;
    bool m_staleWhileHidden = false;
};

} // namespace nimbral
