#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <vector>

namespace nimbral::text {

// What one read of outside data left out to stay within the figures of outside_data_bounds.h. A reader fills it
// on whatever thread it runs; its caller writes the summary to the log once per read, on the UI thread.
class IntakeCuts {
public:
    // The text itself within `limit` units, else its start with an ellipsis (boundForDisplay), counted.
    QString bounded(QString text, qsizetype limit);
    void bound(std::optional<QString> &text, qsizetype limit);

    // The first `bound` members of `list` stay; the rest go, counted under `what` ("cast members").
    template <typename List> void keepFirst(List &list, std::size_t bound, QStringView what) {
        if (static_cast<std::size_t>(list.size()) <= bound) return;
        droppedMembers(what, bound, static_cast<std::size_t>(list.size()));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(bound), list.end());
    }
    // A list of `what` read `total` members and kept `kept`.
    void droppedMembers(QStringView what, std::size_t kept, std::size_t total);
    // An address past kKeptAddressLimit, read as none.
    void droppedAddress() { ++m_addressesDropped; }

    void add(const IntakeCuts &other);
    bool any() const { return !m_lists.empty() || m_textsCut > 0 || m_addressesDropped > 0; }
    // "kept 500 of 100000 cast members; cut 2 text(s) to their length bound; dropped 1 overlong address(es)"
    QString summary() const;

    bool operator==(const IntakeCuts &) const = default;

private:
    struct ListCut {
        QString what;
        std::size_t kept = 0;
        std::size_t total = 0;
        bool operator==(const ListCut &) const = default;
    };
    std::vector<ListCut> m_lists;
    qsizetype m_textsCut = 0;
    qsizetype m_addressesDropped = 0;
};

} // namespace nimbral::text
