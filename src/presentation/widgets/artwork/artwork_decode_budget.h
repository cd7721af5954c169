#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace nimbral {

// The bytes that decodes running at once may hold together. Each decode takes its share before it reads a pixel
// and gives it back when it ends; one that does not fit waits for running ones, in the order they asked, so a
// large decode is not passed over for ever by small ones. Any thread.
class ArtworkDecodeBudget {
public:
    // A share of the budget, given back when it goes.
    class Share {
    public:
        ~Share();
        Share(Share &&other) noexcept : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(other.m_bytes) {}
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        Share &operator=(Share &&) = delete;

    private:
        friend class ArtworkDecodeBudget;
        Share(ArtworkDecodeBudget &budget, qint64 bytes) : m_budget(&budget), m_bytes(bytes) {}

        ArtworkDecodeBudget *m_budget;
        qint64 m_bytes;
    };

    explicit ArtworkDecodeBudget(qint64 bytes) : m_bytes(bytes) {}
    ArtworkDecodeBudget(const ArtworkDecodeBudget &) = delete;
    ArtworkDecodeBudget &operator=(const ArtworkDecodeBudget &) = delete;

    // Waits until `bytes` fit beside the shares held and everyone who asked before has been served; a share larger
    // than the whole budget waits until nothing is held.
    Share take(qint64 bytes);
    // At once, beyond the budget if need be: for a thread that must never wait. Later shares wait for it.
    Share takeAtOnce(qint64 bytes);

    qint64 held() const;
    // Shares asked for and not yet given.
    int waiting() const;

private:
    void giveBack(qint64 bytes);

    const qint64 m_bytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_held = 0;
    std::uint64_t m_nextTurn = 0;
    std::uint64_t m_servedTurn = 0;
};

// The budget every artwork decode of the process shares: kArtworkDecodeBudgetBytes.
ArtworkDecodeBudget &artworkDecodeBudget();

} // namespace nimbral
