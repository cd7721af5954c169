#pragma once

#include "infrastructure/playback/playback_timer.h"
#include "presentation/widgets/live/search_field_sync.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

// A catalogue search field kept in step with the controller's search text. Typing reports late, once the
// user pauses, because each report refilters the whole catalogue; clearing and Enter report at once. A text
// the controller changed elsewhere is taken over. Destroying it cancels a report still to come. UI thread.
class CatalogSearchSync {
public:
    using Report = std::function<void(const QString &)>;

    static constexpr std::chrono::milliseconds kReportDelay{160};

    CatalogSearchSync(PlaybackTimerSource &timers, const QString &timerName, const QString &initialQuery,
                      Report report);

    // Every edit of the field.
    void edited(const QString &text);
    // Enter in the field.
    void submitted(const QString &text);
    // The clear button and "Reset Search": the field empties and "" is reported.
    void cleared();
    void setFocused(bool focused) { m_sync.setFocused(focused); }

    // The controller's query of the new inputs; the text the field must take, caret at its end, if any.
    std::optional<QString> receive(const QString &query);

    bool isReportPending() const { return m_timer->isActive(); }
    const QString &fieldText() const { return m_sync.fieldText(); }
    const QString &lastReportedQuery() const { return m_sync.lastReportedQuery(); }

private:
    void _reportNow(const QString &text);

    SearchFieldSync m_sync;
    Report m_report;
    std::unique_ptr<PlaybackTimer> m_timer;
};

} // namespace nimbral
