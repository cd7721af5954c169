/*
 * Keeps a tally of shortened texts, partly kept lists and dropped addresses, merges tallies and
 * words them as one line, which is empty when nothing was recorded.
 */
#include "core/text/intake_cuts.h"

#include "core/text/display_bound.h"

#include <QStringList>

namespace nimbral::text {

QString IntakeCuts::bounded(QString text, qsizetype limit) {
    if (text.size() <= limit) return text;
    ++m_textsCut;
    // Closers and the ellipsis come on top of the limit: 12 plain letters at limit 10 give 11
    // units, so bounding the result again would cut and count it twice.
    return boundForDisplay(text, limit);
}

void IntakeCuts::bound(std::optional<QString> &text, qsizetype limit) {
    if (text) text = bounded(std::move(*text), limit);
}

void IntakeCuts::droppedMembers(QStringView what, std::size_t kept, std::size_t total) {
    for (ListCut &cut : m_lists) {
        if (cut.what != what) continue;
        // Counts add up per name: 100 of 250 and then 50 of 60 give 150 of 310.
        cut.kept += kept;
        cut.total += total;
        return;
    }
    m_lists.push_back({what.toString(), kept, total});
}

void IntakeCuts::add(const IntakeCuts &other) {
    for (const ListCut &cut : other.m_lists)
        droppedMembers(cut.what, cut.kept, cut.total);
    m_textsCut += other.m_textsCut;
    m_addressesDropped += other.m_addressesDropped;
}

QString IntakeCuts::summary() const {
    QStringList parts;
    for (const ListCut &cut : m_lists)
        parts << QStringLiteral("kept %1 of %2 %3").arg(cut.kept).arg(cut.total).arg(cut.what);
    if (m_textsCut > 0) parts << QStringLiteral("cut %1 text(s) to their length bound").arg(m_textsCut);
    if (m_addressesDropped > 0) parts << QStringLiteral("dropped %1 overlong address(es)").arg(m_addressesDropped);
    return parts.join(QStringLiteral("; "));
}

} // namespace nimbral::text
