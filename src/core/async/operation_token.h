#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace nimbral {

// The quiet stop of a superseded or abandoned operation; never shown as an error.
class OperationCanceledException : public std::exception {
public:
    const char *what() const noexcept override;
};

// Cooperative cancellation flag with clean-up callbacks. Shared as std::shared_ptr because
// LatestOperationTracker compares tokens by identity. Used on the UI thread only; worker code
// never reads it (check it after the worker's result arrives).
class OperationToken {
public:
    explicit OperationToken(std::int64_t id);
    OperationToken(const OperationToken &) = delete;
    OperationToken &operator=(const OperationToken &) = delete;

    std::int64_t id() const { return _id; }
    bool isCanceled() const { return _isCanceled; }

    // On a canceled token the callback runs at once and its exception reaches the caller;
    // otherwise it is kept until cancel().
    void onCancel(std::function<void()> callback);

    // Marks the token canceled, then runs the registered callbacks once, in order, discarding
    // their exceptions.
    void cancel() noexcept;

    // Throws OperationCanceledException once the token is canceled.
    void throwIfCanceled() const;

private:
    std::int64_t _id;
    bool _isCanceled = false;
    std::vector<std::function<void()>> _callbacks;
};

// Supersession for one concern: beginNext() cancels the previous token, and a continuation
// applies its result only while isCurrent() holds for its own token.
class LatestOperationTracker {
public:
    LatestOperationTracker() = default;
    LatestOperationTracker(const LatestOperationTracker &) = delete;
    LatestOperationTracker &operator=(const LatestOperationTracker &) = delete;

    std::int64_t lastIssuedId() const { return _lastIssuedId; }
    const std::shared_ptr<OperationToken> &current() const { return _current; }

    std::shared_ptr<OperationToken> beginNext();

    // True only for the very token object issued last, and only while it is not canceled.
    bool isCurrent(const std::shared_ptr<OperationToken> &token) const;
    bool isCurrent(const OperationToken *token) const;

    void cancelCurrent();

private:
    std::int64_t _lastIssuedId = 0;
    std::shared_ptr<OperationToken> _current;
};

} // namespace nimbral
