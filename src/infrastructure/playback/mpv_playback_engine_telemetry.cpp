/*
 * Feeds decoder and frame statistics from the player into the playback snapshot while a stream is
 * active, and answers a one-off diagnostics query. A timer tick starts a detached coroutine that
 * reads the properties one by one, parses them through MpvTelemetry and emits changes only when
 * they differ from the snapshot. Both coroutines may outlive the engine, so each checks its own
 * copy of m_alive after an await before touching members.
 */
#include "core/async/run_detached.h"
#include "core/text/text.h"
#include "domain/models/enum_table.h"
#include "infrastructure/playback/mpv_core.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/mpv_playback_engine_shared.h"
#include "infrastructure/playback/mpv_player_config.h"
#include "infrastructure/playback/mpv_telemetry.h"

namespace nimbral {

void MpvPlaybackEngine::setDiagnosticsSamplingEnabled(bool enabled) {
    if (enabled == m_diagnosticsSamplingEnabled) return;
    m_diagnosticsSamplingEnabled = enabled;
    if (!enabled) {
        _cancelTelemetryTimer();
        return;
    }
    // Otherwise sampling starts with the next stream that starts.
    if (m_player && isActiveStatus(m_currentSnapshot.status())) _startTelemetrySampler();
}

void MpvPlaybackEngine::_startTelemetrySampler() {
    _cancelTelemetryTimer();
    if (!m_diagnosticsSamplingEnabled) return;
    // The timer keeps this value, so once another open moves m_openGeneration on, its ticks return
    // early until the sampler is started again.
    const int64_t generation = m_openGeneration;
    _sampleDetached(generation, true);
    m_telemetryTimer->start(kTelemetryInterval, true, [this, generation] {
        // A tick may already be queued when sampling is switched off.
        if (!m_diagnosticsSamplingEnabled) {
            _cancelTelemetryTimer();
            return;
        }
        _sampleDetached(generation, false);
    });
}

void MpvPlaybackEngine::_sampleDetached(int64_t generation, bool forced) {
    async::runDetached(_sampleMpvTelemetry(generation, forced), _detachedReporter(QStringLiteral("Telemetry sample")));
}

QCoro::Task<> MpvPlaybackEngine::_sampleMpvTelemetry(int64_t generation, bool forced) {
    // The shared flag lives in the coroutine frame and can still be read when the engine is gone.
    const std::shared_ptr<bool> alive = m_alive;
    if (generation != m_openGeneration || !m_player || !isActiveStatus(m_currentSnapshot.status())) co_return;

    QStringList texts;
    for (std::u16string_view name : MpvTelemetry::kPropertyNames) {
        QString value;
        try {
            value = co_await m_player->propertyText(toQString(name));
        } catch (const MpvException &) {
            value.clear(); // libmpv cannot supply it now
        }
        if (!*alive) co_return;
        // An unreadable property still takes its slot, because fromPropertyTexts finds values by
        // position.
        texts.append(value);
    }
    // The stream may have changed between the reads.
    if (generation != m_openGeneration) co_return;

    const MpvTelemetry telemetry = MpvTelemetry::fromPropertyTexts(texts);
    // Compared before _emitChanges: going from "software" to "vaapi" logs a line, while an
    // unforced sample with the same mode stays silent.
    if (forced || std::optional<QString>(telemetry.hwdecMode) != m_currentSnapshot.hwdecMode()) {
        _logInfo(telemetry.logLine(m_currentSnapshot));
    }
    if (!telemetry.matches(m_currentSnapshot)) _emitChanges(telemetry.asChanges());
}

QCoro::Task<OrderedMap<QString, QString>> MpvPlaybackEngine::queryMpvDiagnostics() {
    OrderedMap<QString, QString> values;
    if (!m_player) co_return values;
    const std::shared_ptr<bool> alive = m_alive;
    for (const QString &name : MpvPlayerConfig::diagnosticsPropertyNames()) {
        QString value;
        try {
            value = text::trim(co_await m_player->propertyText(name));
        } catch (const MpvException &) {
            value.clear();
        }
        // If the engine went away during the read, the caller gets the values gathered so far.
        if (!*alive) co_return values;
        values.insertOrAssign(name, value);
    }
    co_return values;
}

} // namespace nimbral
