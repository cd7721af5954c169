#include "presentation/posted_recompute.h"

#include <QMetaObject>

namespace nimbral {

PostedRecompute::PostedRecompute(QObject &owner, std::function<void()> recompute)
    : m_owner(owner), m_recompute(std::move(recompute)) {}

void PostedRecompute::changed() {
    if (!m_active) {
        m_staleWhileHidden = true;
        return;
    }
    post();
}

void PostedRecompute::post() {
    if (m_posted) return;
    m_posted = true;
    // The owner as context: the call is dropped when the owner is gone first.
    QMetaObject::invokeMethod(
        &m_owner, [this] { m_recompute(); }, Qt::QueuedConnection);
}

void PostedRecompute::done() {
    m_posted = false;
    m_staleWhileHidden = false;
}

bool PostedRecompute::setActive(bool active) {
    if (active == m_active) return false;
    m_active = active;
    if (active && m_staleWhileHidden) post();
    return true;
}

} // namespace nimbral
