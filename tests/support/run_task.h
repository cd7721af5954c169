#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace nimbral::testing {

// The bound of a wait for something that must happen. A wait ends as soon as its condition holds, so a generous
// bound costs a passing test nothing, and a loaded machine makes a test slow instead of failing it. Waits that
// check something does NOT happen keep their own short windows.
inline constexpr std::chrono::milliseconds kPatientWait = std::chrono::minutes(2);
inline constexpr int kPatientWaitMs = int(kPatientWait.count());

struct TaskTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T> struct Settled {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop *loop = nullptr;
};

// By-value parameters live in this frame, so a late finish is still safe.
template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value.emplace();
        } else {
            out->value.emplace(co_await task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
    if (out->loop) out->loop->quit();
}
} // namespace detail

// Drives a task to completion on a local event loop and rethrows its exception.
// Unlike QCoro::waitFor it gives up after `limit` instead of hanging on a throw.
template <typename T> T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = kPatientWait) {
    auto out = std::make_shared<detail::Settled<T>>();
    QEventLoop loop;
    out->loop = &loop;
    detail::settle(std::move(task), out);
    if (!out->finished) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    out->loop = nullptr;
    if (!out->finished) throw TaskTimedOut("task did not finish within the limit");
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// A task that is over before it starts: stands in for a wait or a capture that a test makes instant.
inline QCoro::Task<> finishedTask() {
    co_return;
}

// Runs the event loop until `done()` holds or `limit` passes; returns whether it held.
template <typename Pred> bool spinUntil(Pred done, std::chrono::milliseconds limit = kPatientWait) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    poll.start(1);
    if (!done()) loop.exec();
    return done();
}

} // namespace nimbral::testing
