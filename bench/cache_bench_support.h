#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <memory>
#include <optional>

namespace nimbral::bench {

// A "/proc/self/status" field in KiB ("VmRSS:", "VmHWM:"); 0 where it cannot be read.
inline double statusKib(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toDouble();
    }
    return 0;
}

// Starts a new peak: the kernel forgets the resident high-water mark. The resident size at that moment.
inline double restartPeak() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return statusKib("VmRSS:") * 1024.0;
}

namespace detail {

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value.emplace(co_await task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
    if (out->loop) out->loop->quit();
}

} // namespace detail

// Drives the task on this thread's event loop; the longest gap in ms between two 1 ms timer ticks meanwhile.
// The task's value goes to `result` when one is given; its failure is rethrown.
template <typename T> double runMeasuringStall(QCoro::Task<T> task, std::optional<T> *result = nullptr) {
    auto out = std::make_shared<detail::Outcome<T>>();
    QEventLoop loop;
    out->loop = &loop;
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    detail::settle(std::move(task), out); // runs at once up to its first wait; that part counts as a stall too
    longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
    if (!out->finished) loop.exec();
    ticker.stop();
    out->loop = nullptr;
    if (out->error) std::rethrow_exception(out->error);
    if (result) *result = std::move(out->value);
    return static_cast<double>(longestGapNs) / 1e6;
}

} // namespace nimbral::bench
