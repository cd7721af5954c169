#include "infrastructure/desktop/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nimbral {

namespace {

std::atomic<int> pipeWriteEnd{-1};
std::atomic<int> signalsReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// Async-signal-safe: one write(2), errno kept for the code it interrupted. The first signal asks for the orderly
// end; a second one is the user insisting, and ends the process by the signal's own default action, also when the UI
// thread that would read the pipe is held.
void onTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    if (signalsReceived.fetch_add(1, std::memory_order_relaxed) > 0) {
        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        ::sigaction(signalNumber, &defaultAction, nullptr);
        // Blocked while this handler runs; delivered, and fatal, as it returns.
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int fd = pipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readEnd = ends[0];
    pipeWriteEnd.store(ends[1]);
    signalsReceived.store(0);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previousTerm) != 0) return;
    if (::sigaction(SIGINT, &action, &m_previousInt) != 0) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { _readPipe(); });
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier) {
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
        ::sigaction(SIGINT, &m_previousInt, nullptr);
        m_notifier.reset();
    }
    const int writeEnd = pipeWriteEnd.exchange(-1);
    if (writeEnd >= 0) ::close(writeEnd);
    if (m_readEnd >= 0) ::close(m_readEnd);
}

void TerminationSignals::_readPipe() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(m_readEnd, numbers, sizeof numbers);
        if (count <= 0) return; // EAGAIN: nothing more for now
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}

} // namespace nimbral
