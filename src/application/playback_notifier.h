#pragma once

#include "domain/playback/playback_snapshot.h"

#include <QObject>

namespace nimbral {

class PlayerController;

// The current playback state for the views that follow every snapshot, position ticks included; only
// the controller sets it, and every new value is announced, equal or not.
class PlaybackNotifier : public QObject {
    Q_OBJECT
public:
    explicit PlaybackNotifier(PlaybackSnapshot initial) : m_value(std::move(initial)) {}

    const PlaybackSnapshot &value() const { return m_value; }

signals:
    void valueChanged();

private:
    friend class PlayerController;
    void setValue(PlaybackSnapshot value) {
        m_value = std::move(value);
        emit valueChanged();
    }

    PlaybackSnapshot m_value;
};

} // namespace nimbral
