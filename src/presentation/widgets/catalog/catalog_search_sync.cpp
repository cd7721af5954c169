/*
 * Holds typed text back behind one restartable timer, while empty text, Enter and clearing stop
 * that timer and report at once with whatever m_sync returns.
 */
#include "presentation/widgets/catalog/catalog_search_sync.h"

namespace nimbral {

CatalogSearchSync::CatalogSearchSync(PlaybackTimerSource &timers, const QString &timerName, const QString &initialQuery,
                                     Report report)
    : m_sync(initialQuery), m_report(std::move(report)), m_timer(timers.createTimer(timerName)) {}

void CatalogSearchSync::edited(const QString &text) {
    m_timer->stop();
    if (text.isEmpty()) {
        _reportNow(text);
        return;
    }
    m_sync.typed(text);
    // The timer belongs to this object, so its callback never outlives it.
    m_timer->start(kReportDelay, false, [this, text] { _reportNow(text); });
}

void CatalogSearchSync::submitted(const QString &text) {
    m_timer->stop();
    _reportNow(text);
}

void CatalogSearchSync::cleared() {
    m_timer->stop();
    m_report(m_sync.cleared());
}

std::optional<QString> CatalogSearchSync::receive(const QString &query) {
    // The stop has to come before isActive() is read below: a query changed elsewhere drops the
    // pending report, so older typed text is not reported over it.
    if (m_sync.isChangedElsewhere(query)) m_timer->stop();
    return m_sync.receive(query, m_timer->isActive());
}

void CatalogSearchSync::_reportNow(const QString &text) {
    m_report(m_sync.edited(text));
}

} // namespace nimbral
