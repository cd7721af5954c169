#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>
#include <chrono>
#include <memory>

namespace nimbral {

class PlaybackTimer;
class PlaybackTimerSource;

// One transient notice at a time: a newer one replaces the shown one and its time. UI thread only.
class NoticeService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Notices come from their view model.")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr std::chrono::milliseconds kSuccess{3000};
    static constexpr std::chrono::milliseconds kFailure{4000};

    // The timers must outlive the service.
    explicit NoticeService(PlaybackTimerSource &timers, QObject *parent = nullptr);
    ~NoticeService() override;

    const QString &text() const { return m_text; }
    void show(QString text, std::chrono::milliseconds duration);
    void clear();

signals:
    void textChanged();

private:
    std::unique_ptr<PlaybackTimer> m_timer;
    QString m_text;
};

} // namespace nimbral
