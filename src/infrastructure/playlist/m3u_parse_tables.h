#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// Lookup tables of one M3U parse, built for a million entries: no node per entry, and lookups by a view
// into the playlist text, so a text is copied only when it is first stored.
namespace nimbral {

// Remembers each (address, name) pair once. The address holds no "|", so comparing pairs is the same as
// comparing the joined "address|name" texts. The stored strings share the records' data.
class M3uSeenEntries {
public:
    // True when the pair is new; it is remembered then.
    bool insert(const QString &address, const QString &name) {
        const uint64_t hash = qHash(QStringView(address), qHash(QStringView(name)));
        if ((m_keys.size() + 1) * 2 > m_slots.size()) grow();
        const std::size_t mask = m_slots.size() - 1;
        // A slot holds the entry's index + 1 and the top half of its hash, so a probe reads the stored
        // texts only when that half matches.
        const uint64_t tag = hash >> 32;
        std::size_t slot = hash & mask;
        while (const uint64_t taken = m_slots[slot]) {
            if (taken >> 32 == tag) {
                const std::pair<QString, QString> &key = m_keys[(taken & 0xFFFFFFFFu) - 1];
                if (key.first == address && key.second == name) return false;
            }
            slot = (slot + 1) & mask;
        }
        m_keys.emplace_back(address, name);
        m_hashes.push_back(hash);
        m_slots[slot] = tag << 32 | m_keys.size();
        return true;
    }

private:
    void grow() {
        std::vector<uint64_t> table(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
        const std::size_t mask = table.size() - 1;
        for (std::size_t index = 0; index < m_keys.size(); ++index) {
            std::size_t slot = m_hashes[index] & mask;
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = (m_hashes[index] >> 32) << 32 | (index + 1);
        }
        m_slots = std::move(table);
    }

    std::vector<std::pair<QString, QString>> m_keys;
    std::vector<uint64_t> m_hashes;
    std::vector<uint64_t> m_slots; // 0 = empty; a power of two, at most half full
};

struct TextViewHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const { return qHash(text); }
};

struct TextViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

// Values keyed by text, kept in order of first appearance.
template <typename V> class FirstSeenTable {
public:
    // The index of the key's value, or -1.
    std::ptrdiff_t indexOf(QStringView key) const {
        const auto found = m_index.find(key);
        return found == m_index.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
    }
    std::size_t insert(QStringView key, V value) {
        QString stored = key.toString();
        m_index.emplace(stored, m_entries.size());
        m_entries.emplace_back(std::move(stored), std::move(value));
        return m_entries.size() - 1;
    }
    const QString &keyAt(std::size_t index) const { return m_entries[index].first; }
    V &at(std::size_t index) { return m_entries[index].second; }
    std::size_t size() const { return m_entries.size(); }
    std::vector<std::pair<QString, V>> &entries() { return m_entries; }

private:
    std::vector<std::pair<QString, V>> m_entries;
    std::unordered_map<QString, std::size_t, TextViewHash, TextViewEqual> m_index;
};

} // namespace nimbral
