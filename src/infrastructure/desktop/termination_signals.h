#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

namespace nimbral {

// SIGTERM (a desktop logout, a service manager) and SIGINT (Ctrl+C) as a Qt signal on the UI thread, so the
// process can end the way closing its window ends it instead of dying on the spot. The handler only writes the
// signal's number to a pipe; a socket notifier reads it on the UI thread. A second SIGTERM or SIGINT, of either kind,
// ends the process at once by that signal, whatever the UI thread is doing. One per process; its destruction puts
// the earlier handling back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or the handlers could not be set up: the signals then end the process at once.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void _readPipe();

    int m_readEnd = -1;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace nimbral
