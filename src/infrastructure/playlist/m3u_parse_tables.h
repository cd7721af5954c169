#pragma once

#include "core/text/seeded_text_hash.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Lookup tables of one M3U parse, built for a million entries: no node per entry, and lookups by a view
// into the playlist text, so a text is copied only when it is first stored.
namespace nimbral {

// Equal texts, compared where the lookup is: QString's operator== is a call into Qt for every probe.
inline bool sameUnits(QStringView a, QStringView b) {
    // std::equal compares the units as memory and, unlike memcmp, takes the null data of an empty text.
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

// Open addressing over entry indexes: a power of two, at most half full. A slot holds the entry's index + 1
// (0 = empty) and the top half of its hash, so a probe reads the entry only when that half matches.
class M3uSlotTable {
public:
    explicit M3uSlotTable(std::size_t expectedEntries = 0) {
        std::size_t size = 1024;
        while (size < expectedEntries * 2)
            size *= 2;
        m_slots.assign(size, 0);
    }

    // Starts loading the slot where a lookup of this hash begins, so that the lookup, done a little later,
    // does not wait for memory.
    void prefetch(uint64_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

    // The index of the entry for which `isEntry(index)` holds among those with this hash, or the slot where
    // a new one goes (returned as -1 - slot).
    template <typename IsEntry> std::ptrdiff_t find(uint64_t hash, IsEntry &&isEntry) const {
        const std::size_t mask = m_slots.size() - 1;
        const uint64_t tag = hash >> 32;
        std::size_t slot = hash & mask;
        while (const uint64_t taken = m_slots[slot]) {
            const std::size_t index = (taken & 0xFFFFFFFFu) - 1;
            if (taken >> 32 == tag && isEntry(index)) return static_cast<std::ptrdiff_t>(index);
            slot = (slot + 1) & mask;
        }
        return -1 - static_cast<std::ptrdiff_t>(slot);
    }

    // Stores entry `index` in the slot find() gave; `hashOf(i)` gives the hash of entry i when the table grows.
    template <typename HashOf> void insert(std::ptrdiff_t found, uint64_t hash, std::size_t index, HashOf &&hashOf) {
        m_slots[static_cast<std::size_t>(-1 - found)] = slotValue(hash, index);
        if ((index + 1) * 2 <= m_slots.size()) return;
        std::vector<uint64_t> table(m_slots.size() * 2, 0);
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = 0; i <= index; ++i) {
            const uint64_t h = hashOf(i);
            std::size_t slot = h & mask;
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = slotValue(h, i);
        }
        m_slots = std::move(table);
    }

private:
    // Index + 1 fits 32 bits: a playlist under the loader's size cap holds far fewer entries.
    static uint64_t slotValue(uint64_t hash, std::size_t index) {
        Q_ASSERT(index < 0xFFFFFFFFu);
        return (hash >> 32) << 32 | (index + 1);
    }

    std::vector<uint64_t> m_slots;
};

// Remembers each (address, name) pair once. The address holds no "|", so comparing pairs is the same as
// comparing the joined "address|name" texts. The views must stay valid for the table's lifetime: the parse
// points each pair at lasting copies of its texts once it has them (rebindLast).
class M3uSeenEntries {
public:
    // Keys get room beyond the estimate for denser playlists: capacity never written costs no memory.
    explicit M3uSeenEntries(std::size_t expectedEntries = 0) : m_slots(expectedEntries) {
        m_keys.reserve(expectedEntries + expectedEntries / 2);
    }

    // The name's hash is turned by half a word so that swapping the two texts changes the pair's hash.
    static uint64_t hashOf(QStringView address, QStringView name) {
        return text::seededTextHash(address) ^ std::rotl(static_cast<uint64_t>(text::seededTextHash(name)), 32);
    }
    void prefetch(uint64_t hash) const { m_slots.prefetch(hash); }

    // True when the pair is new; it is remembered then. `hash` is hashOf(address, name).
    bool insert(QStringView address, QStringView name, uint64_t hash) {
        const std::ptrdiff_t found = m_slots.find(hash, [&](std::size_t index) {
            return sameUnits(m_keys[index].first, address) && sameUnits(m_keys[index].second, name);
        });
        if (found >= 0) return false;
        m_keys.emplace_back(address, name);
        m_slots.insert(found, hash, m_keys.size() - 1,
                       [this](std::size_t index) { return hashOf(m_keys[index].first, m_keys[index].second); });
        return true;
    }
    // Whether the pair is remembered; `hash` is hashOf(address, name).
    bool contains(QStringView address, QStringView name, uint64_t hash) const {
        return m_slots.find(hash, [&](std::size_t index) {
            return sameUnits(m_keys[index].first, address) && sameUnits(m_keys[index].second, name);
        }) >= 0;
    }
    // The pairs in the order they were first inserted.
    const std::vector<std::pair<QStringView, QStringView>> &pairs() const { return m_keys; }
    // The pair inserted last, now seen through other views of the same texts.
    void rebindLast(QStringView address, QStringView name) {
        Q_ASSERT(m_keys.back().first == address && m_keys.back().second == name);
        m_keys.back() = {address, name};
    }

private:
    std::vector<std::pair<QStringView, QStringView>> m_keys;
    M3uSlotTable m_slots;
};

// Items in fixed-size chunks: growing never moves an item or touches memory twice, and the chunks can be
// freed one by one once their items are used.
template <typename T> class M3uChunkedList {
public:
    static constexpr std::size_t kChunkSize = 1024;

    template <typename... Args> T &emplaceBack(Args &&...args) {
        if (m_size % kChunkSize == 0) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(kChunkSize);
        }
        ++m_size;
        return m_chunks.back().emplace_back(std::forward<Args>(args)...);
    }
    std::size_t size() const { return m_size; }
    std::vector<std::vector<T>> &chunks() { return m_chunks; }

private:
    std::vector<std::vector<T>> m_chunks;
    std::size_t m_size = 0;
};

// Copies of texts packed into large blocks, each copy staying where it is until the arena goes.
class M3uTextArena {
public:
    QStringView keep(QStringView text) {
        if (text.size() > m_free) {
            const qsizetype size = std::max(text.size(), kBlockUnits);
            m_blocks.push_back(std::make_unique<char16_t[]>(static_cast<std::size_t>(size)));
            m_next = m_blocks.back().get();
            m_free = size;
        }
        char16_t *copy = m_next;
        std::copy_n(text.utf16(), text.size(), copy);
        m_next += text.size();
        m_free -= text.size();
        return QStringView(copy, text.size());
    }

private:
    static constexpr qsizetype kBlockUnits = 32768;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_next = nullptr;
    qsizetype m_free = 0;
};

// Values keyed by text, kept in order of first appearance.
template <typename V> class FirstSeenTable {
public:
    // The index of the key's value, or -1.
    std::ptrdiff_t indexOf(QStringView key) const {
        const std::ptrdiff_t found = m_slots.find(text::seededTextHash(key), isKey(key));
        return found >= 0 ? found : -1;
    }
    std::size_t insert(QStringView key, V value) {
        const uint64_t hash = text::seededTextHash(key);
        const std::ptrdiff_t found = m_slots.find(hash, isKey(key));
        Q_ASSERT(found < 0);
        return add(found, hash, key, std::move(value));
    }
    // The index of the key's value, made by make() when the key is new. Neighbouring entries often share
    // a key, so the last one looked up is compared first, before the key is hashed.
    template <typename Make> std::size_t indexOrInsert(QStringView key, Make &&make) {
        if (m_last < m_entries.size() && sameUnits(m_entries[m_last].first, key)) return m_last;
        const uint64_t hash = text::seededTextHash(key);
        const std::ptrdiff_t found = m_slots.find(hash, isKey(key));
        m_last = found >= 0 ? static_cast<std::size_t>(found) : add(found, hash, key, make());
        return m_last;
    }
    const QString &keyAt(std::size_t index) const { return m_entries[index].first; }
    V &at(std::size_t index) { return m_entries[index].second; }
    std::size_t size() const { return m_entries.size(); }
    std::vector<std::pair<QString, V>> &entries() { return m_entries; }

private:
    auto isKey(QStringView key) const {
        return [this, key](std::size_t index) { return sameUnits(m_entries[index].first, key); };
    }
    std::size_t add(std::ptrdiff_t slot, uint64_t hash, QStringView key, V value) {
        m_entries.emplace_back(key.toString(), std::move(value));
        m_slots.insert(slot, hash, m_entries.size() - 1,
                       [this](std::size_t index) { return text::seededTextHash(m_entries[index].first); });
        return m_entries.size() - 1;
    }

    std::vector<std::pair<QString, V>> m_entries;
    M3uSlotTable m_slots;
    std::size_t m_last = SIZE_MAX;
};

} // namespace nimbral
