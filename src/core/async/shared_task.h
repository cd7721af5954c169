#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace nimbral::async {

// A task with many consumers. A plain QCoro::Task hands its result to one awaiter only (the
// first moves it out); SharedTask runs the task once, keeps its value or exception, and gives
// every wait() a copy (or the same exception), whether it waits before or after the end.
// Waiters resume synchronously, in the order they started waiting, when the task ends.
// Copies share the one run. UI thread only; T must be copyable.
template <typename T> class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task) : _state(std::make_shared<State>()) { drive(std::move(task), _state); }

    // False for a default-constructed SharedTask, which has nothing to wait for.
    bool isValid() const { return _state != nullptr; }
    bool isFinished() const { return _state && _state->finished; }

    // The task's value, or its exception rethrown. Throws std::logic_error when !isValid().
    QCoro::Task<T> wait() const { return waitOn(_state); }

private:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        bool finished = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Only waitOn() suspends here, and QCoro never destroys a suspended task frame, so every
    // stored handle is still alive when the task ends.
    class Awaiter {
    public:
        explicit Awaiter(State &state) : _state(state) {}

        bool await_ready() const noexcept { return _state.finished; }
        void await_suspend(std::coroutine_handle<> handle) { _state.waiters.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        State &_state;
    };

    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        // A resumed waiter may call wait() again (it completes at once now), so walk a detached list.
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(state->waiters);
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state) {
        if (!state) throw std::logic_error("SharedTask has no task to wait for");
        if (!state->finished) co_await Awaiter(*state);
        if (state->error) std::rethrow_exception(state->error);
        // A prvalue copy: QCoro 0.8's co_return moves from a non-const lvalue, which would empty the
        // stored value for the next waiter.
        if constexpr (!std::is_void_v<T>) co_return T(*state->value);
    }

    std::shared_ptr<State> _state;
};

} // namespace nimbral::async
