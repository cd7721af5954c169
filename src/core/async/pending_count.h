#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace nimbral::async {

// How many operations of one kind are under way: each holds a Ticket for its whole run, whichever way it ends.
// A ticket may be taken with a name, so the end of the process can say what did not finish. A ticket may outlive
// its counter (a coroutine frame that ends after its owner). UI thread only.
class PendingCount {
    struct State {
        int count = 0;
        QStringList names;
    };

public:
    class Ticket {
    public:
        explicit Ticket(std::shared_ptr<State> state, QString name = {})
            : m_state(std::move(state)), m_name(std::move(name)) {
            ++m_state->count;
            if (!m_name.isEmpty()) m_state->names.append(m_name);
        }
        ~Ticket() {
            if (!m_state) return; // moved from
            --m_state->count;
            if (!m_name.isEmpty()) m_state->names.removeOne(m_name);
        }
        Ticket(Ticket &&other) noexcept : m_state(std::move(other.m_state)), m_name(std::move(other.m_name)) {}
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        Ticket &operator=(Ticket &&) = delete;

    private:
        std::shared_ptr<State> m_state;
        QString m_name;
    };

    Ticket take(QString name = {}) const { return Ticket(m_state, std::move(name)); }
    bool isZero() const { return m_state->count == 0; }
    // The names of the tickets held, in the order they were taken; a name once per ticket.
    QStringList names() const { return m_state->names; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace nimbral::async
