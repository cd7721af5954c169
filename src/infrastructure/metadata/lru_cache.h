#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nimbral {

// A map that forgets its least recently used entries beyond a fixed capacity. Recency changes only by
// touch() and put(), so a caller can inspect an entry (peek) before deciding to keep it fresh.
template <typename K, typename V, typename Hash = std::hash<K>> class LruCache {
public:
    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}

    // The value without changing its recency, or nullptr.
    const V *peek(const K &key) const {
        auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }

    // The value, now the most recently used, or nullptr.
    const V *touch(const K &key) {
        auto found = m_index.find(key);
        if (found == m_index.end()) return nullptr;
        m_entries.splice(m_entries.end(), m_entries, found->second);
        return &found->second->second;
    }

    // Stores the value as the most recently used, replacing any entry of the key, then drops the least
    // recently used entries beyond the capacity.
    void put(const K &key, V value) {
        remove(key);
        m_entries.emplace_back(key, std::move(value));
        m_index.emplace(key, std::prev(m_entries.end()));
        while (m_entries.size() > m_capacity) {
            m_index.erase(m_entries.front().first);
            m_entries.pop_front();
        }
    }

    bool remove(const K &key) {
        auto found = m_index.find(key);
        if (found == m_index.end()) return false;
        m_entries.erase(found->second);
        m_index.erase(found);
        return true;
    }

    // The key the next overflow would drop, or nullptr when empty.
    const K *leastRecentlyUsed() const { return m_entries.empty() ? nullptr : &m_entries.front().first; }

    std::size_t size() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }

    // Least recently used first.
    std::vector<K> keys() const {
        std::vector<K> ordered;
        ordered.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            ordered.push_back(entry.first);
        return ordered;
    }

private:
    using Entries = std::list<std::pair<K, V>>;

    std::size_t m_capacity;
    Entries m_entries; // least recently used first
    std::unordered_map<K, typename Entries::iterator, Hash> m_index;
};

} // namespace nimbral
