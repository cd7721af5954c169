#include "presentation/widgets/artwork/artwork_decode_budget.h"

#include "core/text/outside_data_bounds.h"

namespace nimbral {

ArtworkDecodeBudget::Share::~Share() {
    if (m_budget != nullptr) m_budget->giveBack(m_bytes);
}

ArtworkDecodeBudget::Share ArtworkDecodeBudget::take(qint64 bytes) {
    std::unique_lock lock(m_mutex);
    const std::uint64_t turn = m_nextTurn++;
    m_changed.wait(lock, [&] { return turn == m_servedTurn && (m_held == 0 || m_held + bytes <= m_bytes); });
    ++m_servedTurn;
    m_held += bytes;
    // The next in line may fit beside this share.
    m_changed.notify_all();
    return Share(*this, bytes);
}

ArtworkDecodeBudget::Share ArtworkDecodeBudget::takeAtOnce(qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    m_held += bytes;
    return Share(*this, bytes);
}

qint64 ArtworkDecodeBudget::held() const {
    const std::lock_guard lock(m_mutex);
    return m_held;
}

int ArtworkDecodeBudget::waiting() const {
    const std::lock_guard lock(m_mutex);
    return int(m_nextTurn - m_servedTurn);
}

void ArtworkDecodeBudget::giveBack(qint64 bytes) {
    {
        const std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    m_changed.notify_all();
}

ArtworkDecodeBudget &artworkDecodeBudget() {
    // Never destroyed: nothing waits for the decodes at the end of the process, and one may still be running.
    static ArtworkDecodeBudget *const budget = new ArtworkDecodeBudget(kArtworkDecodeBudgetBytes);
    return *budget;
}

} // namespace nimbral
