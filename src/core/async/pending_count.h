#pragma once

#include <memory>

namespace nimbral::async {

// How many operations of one kind are under way: each holds a Ticket for its whole run, whichever way it ends.
// A ticket may outlive its counter (a coroutine frame that ends after its owner). UI thread only.
class PendingCount {
public:
    class Ticket {
    public:
        explicit Ticket(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
        ~Ticket() { --*m_count; }
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;

    private:
        std::shared_ptr<int> m_count;
    };

    Ticket take() const { return Ticket(m_count); }
    bool isZero() const { return *m_count == 0; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

} // namespace nimbral::async
