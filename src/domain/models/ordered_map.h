#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

// Insertion order is visible to users (category order, id indexes, header order), and the standard and Qt
// hash maps lose it. Entries live in a vector; a hash index points into it. Assigning to an existing key
// replaces the value in place, so the key keeps its first position.
namespace nimbral {

template <typename K, typename V, typename Hash = std::hash<K>> class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry &entry : entries)
            insertOrAssign(entry.first, entry.second);
    }

    void insertOrAssign(const K &key, V value) {
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_entries[found->second].second = std::move(value);
            return;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }

    // The stored value, or nullptr when the key is absent.
    const V *find(const K &key) const {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    V *find(const K &key) {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    bool contains(const K &key) const { return m_index.find(key) != m_index.end(); }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(std::size_t count) {
        m_entries.reserve(count);
        m_index.reserve(count);
    }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<K, std::size_t, Hash> m_index;
};

template <typename K, typename Hash = std::hash<K>> class OrderedSet {
public:
    using const_iterator = typename std::vector<K>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<K> keys) {
        for (const K &key : keys)
            insert(key);
    }

    // False when the key was already present (its position stays).
    bool insert(const K &key) {
        if (!m_index.emplace(key, m_keys.size()).second) return false;
        m_keys.push_back(key);
        return true;
    }
    bool contains(const K &key) const { return m_index.find(key) != m_index.end(); }

    std::size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    void reserve(std::size_t count) {
        m_keys.reserve(count);
        m_index.reserve(count);
    }
    const_iterator begin() const { return m_keys.begin(); }
    const_iterator end() const { return m_keys.end(); }
    const std::vector<K> &keys() const { return m_keys; }

    bool operator==(const OrderedSet &other) const { return m_keys == other.m_keys; }

private:
    std::vector<K> m_keys;
    std::unordered_map<K, std::size_t, Hash> m_index;
};

} // namespace nimbral
