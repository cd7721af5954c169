#include "core/async/fifo_semaphore.h"

#include <QTimer>
#include <stdexcept>

namespace nimbral::async {

class FifoSemaphore::Awaiter {
public:
    explicit Awaiter(FifoSemaphore &semaphore) : _semaphore(semaphore) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { _semaphore._waiters.push_back(handle); }
    void await_resume() const noexcept {}

private:
    FifoSemaphore &_semaphore;
};

FifoSemaphore::FifoSemaphore(int permits) : _available(permits) {
    if (permits < 0) throw std::invalid_argument("FifoSemaphore needs a non-negative permit count");
}

QCoro::Task<> FifoSemaphore::acquire() {
    if (_available > 0 && _waiters.empty()) {
        --_available;
        co_return;
    }
    co_await Awaiter(*this);
}

void FifoSemaphore::release() {
    if (_waiters.empty()) {
        ++_available;
        return;
    }
    // The permit now belongs to the first waiter; it never passes through _available.
    std::coroutine_handle<> first = _waiters.front();
    _waiters.pop_front();
    // Resumed from the event loop so the caller of release() finishes its own step first.
    QTimer::singleShot(0, [first] { first.resume(); });
}

} // namespace nimbral::async
