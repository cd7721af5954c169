#pragma once

#include "core/containers/ordered_index.h"
#include "core/text/seeded_text_hash.h"

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

// Insertion order is visible to users (category order, id indexes, header order), and the standard and Qt
// hash maps lose it. Entries live in a vector; a flat index of positions points into it. Assigning to an
// existing key replaces the value in place, so the key keeps its first position.
namespace nimbral {

// Keys come from playlists and provider replies, so the hash takes Qt's per-process random seed: nobody can
// prepare ids that all land in one run of slots.
template <typename K> struct SeededHash {
    std::size_t operator()(const K &key) const {
        if constexpr (std::is_same_v<K, QString>) {
            return text::seededTextHash(key);
        } else if constexpr (std::is_enum_v<K>) {
            return qHash(static_cast<std::underlying_type_t<K>>(key), QHashSeed::globalSeed());
        } else {
            return qHash(key, QHashSeed::globalSeed());
        }
    }
};

template <typename K, typename V, typename Hash = SeededHash<K>> class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry &entry : entries)
            insertOrAssign(entry.first, entry.second);
    }

    void insertOrAssign(const K &key, V value) { insertOrAssign(key, std::move(value), Hash{}(key)); }
    // With the key's hash already at hand (hashOf), for a key that goes into more than one index.
    void insertOrAssign(const K &key, V value, std::size_t hash) {
        const std::ptrdiff_t found = position(key, hash);
        if (found >= 0) {
            m_entries[static_cast<std::size_t>(found)].second = std::move(value);
            return;
        }
        m_entries.emplace_back(key, std::move(value));
        m_index.add(hash, m_entries.size());
    }

    static std::size_t hashOf(const K &key) { return Hash{}(key); }
    void prefetch(std::size_t hash) const { m_index.prefetch(hash); }

    // The stored value, or nullptr when the key is absent.
    const V *find(const K &key) const {
        const std::ptrdiff_t found = position(key, Hash{}(key));
        return found < 0 ? nullptr : &m_entries[static_cast<std::size_t>(found)].second;
    }
    V *find(const K &key) {
        const std::ptrdiff_t found = position(key, Hash{}(key));
        return found < 0 ? nullptr : &m_entries[static_cast<std::size_t>(found)].second;
    }
    bool contains(const K &key) const { return position(key, Hash{}(key)) >= 0; }
    // Where the key's entry stands in insertion order, or -1 when the key is absent.
    std::ptrdiff_t positionOf(const K &key, std::size_t hash) const { return position(key, hash); }
    V &valueAt(std::size_t position) { return m_entries[position].second; }
    // False when the key was absent; the other entries keep their order.
    bool erase(const K &key) {
        const std::ptrdiff_t found = position(key, Hash{}(key));
        if (found < 0) return false;
        m_entries.erase(m_entries.begin() + found);
        m_index.remove(static_cast<std::size_t>(found));
        return true;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(std::size_t count) {
        m_entries.reserve(count);
        m_index.reserve(count);
    }
    // Room for the entries alone, for a builder that can only guess the count: room never used is never
    // written, while the index, which is written in full, keeps growing as entries come.
    void reserveEntries(std::size_t count) { m_entries.reserve(count); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    std::ptrdiff_t position(const K &key, std::size_t hash) const {
        return m_index.find(hash, [&](std::size_t at) { return m_entries[at].first == key; });
    }

    std::vector<Entry> m_entries;
    detail::OrderedIndex m_index;
};

template <typename K, typename Hash = SeededHash<K>> class OrderedSet {
public:
    using const_iterator = typename std::vector<K>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<K> keys) {
        for (const K &key : keys)
            insert(key);
    }

    void prefetch(std::size_t hash) const { m_index.prefetch(hash); }

    // False when the key was already present (its position stays).
    bool insert(const K &key) { return insert(key, Hash{}(key)); }
    // With the key's hash already at hand (hashOf).
    bool insert(const K &key, std::size_t hash) {
        if (position(key, hash) >= 0) return false;
        m_keys.push_back(key);
        m_index.add(hash, m_keys.size());
        return true;
    }
    bool contains(const K &key) const { return position(key, Hash{}(key)) >= 0; }
    // False when the key was absent; the other keys keep their order.
    bool erase(const K &key) {
        const std::ptrdiff_t found = position(key, Hash{}(key));
        if (found < 0) return false;
        m_keys.erase(m_keys.begin() + found);
        m_index.remove(static_cast<std::size_t>(found));
        return true;
    }

    std::size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    void reserve(std::size_t count) {
        m_keys.reserve(count);
        m_index.reserve(count);
    }
    // As OrderedMap::reserveEntries.
    void reserveKeys(std::size_t count) { m_keys.reserve(count); }
    const_iterator begin() const { return m_keys.begin(); }
    const_iterator end() const { return m_keys.end(); }
    const std::vector<K> &keys() const { return m_keys; }

    bool operator==(const OrderedSet &other) const { return m_keys == other.m_keys; }

private:
    std::ptrdiff_t position(const K &key, std::size_t hash) const {
        return m_index.find(hash, [&](std::size_t at) { return m_keys[at] == key; });
    }

    std::vector<K> m_keys;
    detail::OrderedIndex m_index;
};

} // namespace nimbral
