#pragma once

#include <QQuickWindow>

namespace nimbral {

// The one top-level window of the player.
class MainWindow : public QQuickWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWindow *parent = nullptr);
};

} // namespace nimbral
