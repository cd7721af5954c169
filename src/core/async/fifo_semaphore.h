#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <deque>
#include <memory>

namespace nimbral::async {

// Counting semaphore for coroutines on one thread, fair by arrival. A release() while
// coroutines wait hands its permit straight to the first of them, so a later acquire() cannot
// take it first; that waiter resumes from the event loop, not inside release().
//
// Every acquire() that completes owns one permit until its matching release(), exceptions
// included. A queued waiter cannot be withdrawn: its acquire() frame lives until it resumes
// (QCoro never destroys a suspended task), so it always takes its turn. The semaphore must
// outlive its waiters; one destroyed with waiters queued leaves them suspended for good.
class FifoSemaphore {
public:
    explicit FifoSemaphore(int permits);
    FifoSemaphore(const FifoSemaphore &) = delete;
    FifoSemaphore &operator=(const FifoSemaphore &) = delete;

    // Completes without suspending when a permit is free and nobody waits.
    QCoro::Task<> acquire();
    void release();

    int available() const { return _available; }
    // Coroutines queued and not yet handed a permit.
    int waiting() const { return static_cast<int>(_waiters.size()); }

private:
    class Awaiter;

    int _available;
    std::deque<std::coroutine_handle<>> _waiters;
};

// An acquired permit of a shared semaphore, released at the end of the scope, failures included.
class HeldPermit {
public:
    explicit HeldPermit(std::shared_ptr<FifoSemaphore> semaphore) : m_semaphore(std::move(semaphore)) {}
    ~HeldPermit() { m_semaphore->release(); }
    HeldPermit(const HeldPermit &) = delete;
    HeldPermit &operator=(const HeldPermit &) = delete;

private:
    std::shared_ptr<FifoSemaphore> m_semaphore;
};

} // namespace nimbral::async
