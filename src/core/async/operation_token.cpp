#include "core/async/operation_token.h"

#include <utility>

namespace nimbral {

const char *OperationCanceledException::what() const noexcept {
    return "Operation was canceled.";
}

OperationToken::OperationToken(std::int64_t id) : _id(id) {}

void OperationToken::onCancel(std::function<void()> callback) {
    if (_isCanceled) {
        callback();
        return;
    }
    _callbacks.push_back(std::move(callback));
}

void OperationToken::cancel() noexcept {
    if (_isCanceled) return;
    // Set first: a callback that checks the token, or registers another one, sees it canceled.
    _isCanceled = true;
    // Moved out first: a callback may drop the last reference to this token.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(_callbacks);
    for (auto &callback : callbacks) {
        try {
            callback();
        } catch (...) {
            // Clean-up steps are best effort; one failing must not skip the others.
        }
    }
}

void OperationToken::throwIfCanceled() const {
    if (_isCanceled) throw OperationCanceledException();
}

std::shared_ptr<OperationToken> LatestOperationTracker::beginNext() {
    // The old token's clean-up runs before the new token exists.
    cancelCurrent();
    ++_lastIssuedId;
    _current = std::make_shared<OperationToken>(_lastIssuedId);
    return _current;
}

bool LatestOperationTracker::isCurrent(const std::shared_ptr<OperationToken> &token) const {
    return isCurrent(token.get());
}

bool LatestOperationTracker::isCurrent(const OperationToken *token) const {
    return token != nullptr && token == _current.get() && !token->isCanceled();
}

void LatestOperationTracker::cancelCurrent() {
    // Forgotten before it is canceled, and repeated: a clean-up step that synchronously starts a
    // new operation of this concern would otherwise leave that token live but unreachable.
    while (_current) {
        std::shared_ptr<OperationToken> previous = std::move(_current);
        _current.reset();
        previous->cancel();
    }
}

} // namespace nimbral
