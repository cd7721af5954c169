/*
 * Shows a notice by storing its text and starting one shared timer, whose end calls clear().
 */
#include "presentation/dialogs/settings/notice_service.h"

#include "infrastructure/playback/playback_timer.h"

#include <QPointer>

namespace nimbral {

NoticeService::NoticeService(PlaybackTimerSource &timers, QObject *parent)
    : QObject(parent), m_timer(timers.createTimer(QStringLiteral("settingsNotice"))) {}

NoticeService::~NoticeService() = default;

void NoticeService::show(QString text, std::chrono::milliseconds duration) {
    const QPointer<NoticeService> self(this);
    // Started before the comparison, so repeating the shown text renews its time without another
    // textChanged().
    m_timer->start(duration, false, [self] {
        if (self) self->clear();
    });
    if (m_text == text) return;
    m_text = std::move(text);
    emit textChanged();
}

void NoticeService::clear() {
    // A notice cleared early must not leave its timer running into the next one.
    m_timer->stop();
    if (m_text.isEmpty()) return;
    m_text.clear();
    emit textChanged();
}

} // namespace nimbral
