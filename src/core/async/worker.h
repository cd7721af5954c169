#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace nimbral::async {

namespace detail {
template <typename R> struct WorkerOutcome {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr error;
};
} // namespace detail

// Runs `job` on `pool` and resumes the caller on its own thread with the job's result, or rethrows the job's
// own exception there (QtConcurrent alone would wrap a non-QException in QUnhandledException). The job gets
// its inputs by value and must not touch UI-thread state. The result travels through a shared slot rather
// than the QFuture so move-only results work.
template <typename Job> auto onWorker(QThreadPool *pool, Job job) -> QCoro::Task<std::invoke_result_t<Job &>> {
    using R = std::invoke_result_t<Job &>;
    auto outcome = std::make_shared<detail::WorkerOutcome<R>>();
    auto guarded = [job = std::move(job), outcome]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                outcome->value.emplace(true);
            } else {
                outcome->value.emplace(job());
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    QFuture<void> running = QtConcurrent::run(pool, std::move(guarded));
    co_await running;
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*outcome->value);
}

// onWorker on the global thread pool.
template <typename Job> auto onWorker(Job job) -> QCoro::Task<std::invoke_result_t<Job &>> {
    return onWorker(QThreadPool::globalInstance(), std::move(job));
}

} // namespace nimbral::async
