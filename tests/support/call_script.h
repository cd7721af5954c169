#pragma once

#include <QString>
#include <QStringList>
#include <coroutine>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace nimbral::testing {

// What a fake does when one of its operations is called: it records the call, waits while the test holds
// that operation, then throws the failure the test scripted for it, if any. Operations are named by the
// fake ("open", "saveSecret"); the recorded text may add arguments ("open(ch_1)").
class CallScript {
public:
    // Awaited by a fake at the start of an operation; throws the scripted failure when it resumes.
    class Entry {
    public:
        Entry(CallScript &script, QString name) : m_script(script), m_name(std::move(name)) {}
        bool await_ready() const { return !m_script.isHeld(m_name); }
        void await_suspend(std::coroutine_handle<> waiter) { m_script.m_operations[m_name].waiters.push_back(waiter); }
        void await_resume() { m_script.throwScriptedFailure(m_name); }

    private:
        CallScript &m_script;
        QString m_name;
    };

    // Records the call and returns what the fake awaits before answering.
    Entry enter(const QString &name, const QString &callText) {
        record(name, callText);
        return Entry(*this, name);
    }
    // For operations that cannot wait: records, then throws a scripted failure at once.
    void enterNow(const QString &name, const QString &callText) {
        record(name, callText);
        throwScriptedFailure(name);
    }

    // Calls of `name` made from now on wait until release().
    void hold(const QString &name) { m_operations[name].held = true; }
    // Resumes every waiting call of `name`, in the order they came; later calls pass at once.
    void release(const QString &name) {
        Operation &operation = m_operations[name];
        operation.held = false;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(operation.waiters);
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }
    void releaseAll() {
        for (auto &[name, operation] : m_operations)
            if (operation.held || !operation.waiters.empty()) release(name);
    }
    bool isHeld(const QString &name) const {
        const auto found = m_operations.find(name);
        return found != m_operations.end() && found->second.held;
    }
    // Calls of `name` waiting right now.
    int waiting(const QString &name) const {
        const auto found = m_operations.find(name);
        return found == m_operations.end() ? 0 : static_cast<int>(found->second.waiters.size());
    }

    // The next call of `name` throws `failure` (after any hold); several are used up in order.
    void failNext(const QString &name, std::exception_ptr failure) { m_operations[name].failures.push_back(failure); }
    // Every later call of `name` throws `failure`.
    void failAlways(const QString &name, std::exception_ptr failure) { m_operations[name].alwaysFails = failure; }

    // Every call in order, as recorded text.
    const QStringList &calls() const { return m_calls; }
    // A list shared by several scripts receives their calls too, in the order they happen across fakes.
    void journalTo(std::shared_ptr<QStringList> journal) { m_journal = std::move(journal); }
    // The recorded texts of one operation.
    QStringList callsOf(const QString &name) const {
        QStringList texts;
        for (qsizetype i = 0; i < m_calls.size(); ++i)
            if (m_callNames[i] == name) texts.append(m_calls[i]);
        return texts;
    }
    int count(const QString &name) const { return static_cast<int>(m_callNames.count(name)); }
    void clearCalls() {
        m_calls.clear();
        m_callNames.clear();
    }

private:
    struct Operation {
        bool held = false;
        std::vector<std::coroutine_handle<>> waiters;
        std::deque<std::exception_ptr> failures;
        std::exception_ptr alwaysFails;
    };

    void record(const QString &name, const QString &callText) {
        m_calls.append(callText);
        m_callNames.append(name);
        if (m_journal) m_journal->append(callText);
    }
    void throwScriptedFailure(const QString &name) {
        Operation &operation = m_operations[name];
        if (!operation.failures.empty()) {
            const std::exception_ptr failure = operation.failures.front();
            operation.failures.pop_front();
            std::rethrow_exception(failure);
        }
        if (operation.alwaysFails) std::rethrow_exception(operation.alwaysFails);
    }

    std::map<QString, Operation> m_operations;
    QStringList m_calls;
    QStringList m_callNames;
    std::shared_ptr<QStringList> m_journal;
};

} // namespace nimbral::testing
