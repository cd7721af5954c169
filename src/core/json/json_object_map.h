#pragma once

#include "core/containers/ordered_index.h"
#include "core/text/seeded_text_hash.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

// A namespace of its own: argument-dependent lookup on a Json sees the namespaces of its object type, and finding the
// readers of nimbral::json there would make every same-named reader elsewhere ambiguous.
namespace nimbral::json_objects {

// The members of a JSON object in the order they came, as nlohmann::ordered_map keeps them, and with its
// interface, so that basic_json takes it for its objects. ordered_map finds a name by walking every member,
// which makes reading an object of n members cost n² comparisons; a stranger's reply can hold a million.
// Here an object of kIndexedFrom members or more also keeps a seeded hash index of its names, so a lookup
// costs the same at any size; smaller objects are walked, which is as fast and costs no index.
// Storing under a name already there keeps the first member and its position, as ordered_map does, so the
// parser's later value of a repeated name replaces the earlier one in place. KeyEqual is for tests that
// count comparisons.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>, class KeyEqual = std::equal_to<>>
class JsonObjectMap : public std::vector<std::pair<const Key, T>, Allocator> {
public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    // What basic_json reads to tell which key types it may look up without making a Key.
    using key_compare = std::equal_to<>;
    // A key type looked up as it is (a string_view, a C string), as ordered_map accepts them.
    template <class K>
    using IfKey =
        nlohmann::detail::enable_if_t<nlohmann::detail::is_usable_as_key_type<key_compare, key_type, K>::value, int>;

    static constexpr size_type kIndexedFrom = 16;

    JsonObjectMap() = default;
    explicit JsonObjectMap(const Allocator &alloc) : Container(alloc) {}
    template <class It> JsonObjectMap(It first, It last, const Allocator &alloc = Allocator()) : Container(alloc) {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator &alloc = Allocator()) : Container(alloc) {
        insert(init.begin(), init.end());
    }

    std::pair<iterator, bool> emplace(const key_type &key, T &&value) { return emplaceAt(key, std::move(value)); }
    std::pair<iterator, bool> emplace(key_type &&key, T &&value) { return emplaceAt(std::move(key), std::move(value)); }
    template <class K, IfKey<K> = 0> std::pair<iterator, bool> emplace(K &&key, T &&value) {
        return emplaceAt(std::forward<K>(key), std::move(value));
    }

    T &operator[](const key_type &key) { return emplace(key, T{}).first->second; }
    template <class K, IfKey<K> = 0> T &operator[](K &&key) { return emplace(std::forward<K>(key), T{}).first->second; }
    const T &operator[](const key_type &key) const { return at(key); }
    template <class K, IfKey<K> = 0> const T &operator[](K &&key) const { return at(key); }

    T &at(const key_type &key) { return entry(checkedPosition(key)).second; }
    template <class K, IfKey<K> = 0> T &at(K &&key) { return entry(checkedPosition(key)).second; }
    const T &at(const key_type &key) const { return entry(checkedPosition(key)).second; }
    template <class K, IfKey<K> = 0> const T &at(K &&key) const { return entry(checkedPosition(key)).second; }

    size_type erase(const key_type &key) { return eraseKey(key); }
    template <class K, IfKey<K> = 0> size_type erase(K &&key) { return eraseKey(key); }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    // Keys are const, so the members after the erased ones are rebuilt in place, as ordered_map does.
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(Container::begin(), first);
        for (auto it = first; std::next(it, removed) != Container::end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - static_cast<size_type>(removed));
        if (!m_index.empty()) {
            if (removed == 1) {
                m_index.remove(static_cast<std::size_t>(offset));
            } else {
                m_index.clear();
                if (this->size() >= kIndexedFrom) buildIndex();
            }
        }
        return Container::begin() + offset;
    }

    size_type count(const key_type &key) const { return positionOf(key) >= 0 ? 1 : 0; }
    template <class K, IfKey<K> = 0> size_type count(K &&key) const { return positionOf(key) >= 0 ? 1 : 0; }

    iterator find(const key_type &key) { return iteratorAt(positionOf(key)); }
    template <class K, IfKey<K> = 0> iterator find(K &&key) { return iteratorAt(positionOf(key)); }
    const_iterator find(const key_type &key) const { return constIteratorAt(positionOf(key)); }
    template <class K, IfKey<K> = 0> const_iterator find(K &&key) const { return constIteratorAt(positionOf(key)); }

    std::pair<iterator, bool> insert(value_type &&value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type &value) {
        if (const std::ptrdiff_t found = positionOf(value.first); found >= 0) return {iteratorAt(found), false};
        Container::push_back(value);
        indexLast();
        return {std::prev(this->end()), true};
    }
    template <class InputIt, class = std::enable_if_t<std::is_convertible_v<
                                 typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    void clear() noexcept {
        Container::clear();
        m_index.clear();
    }

private:
    // The vector's own operator[], which the lookup by name above hides.
    value_type &entry(size_type at) { return Container::operator[](at); }
    const value_type &entry(size_type at) const { return Container::operator[](at); }

    static std::size_t hashOf(std::string_view key) { return text::seededByteHash(key.data(), key.size()); }

    // Where the member named key stands, or -1.
    template <class K> std::ptrdiff_t positionOf(const K &key) const {
        if (m_index.empty()) {
            for (size_type at = 0; at < this->size(); ++at)
                if (m_equal(entry(at).first, key)) return static_cast<std::ptrdiff_t>(at);
            return -1;
        }
        return m_index.find(hashOf(key), [&](std::size_t at) { return m_equal(entry(at).first, key); });
    }

    iterator iteratorAt(std::ptrdiff_t position) {
        return position < 0 ? Container::end() : Container::begin() + position;
    }

    const_iterator constIteratorAt(std::ptrdiff_t position) const {
        return position < 0 ? Container::cend() : Container::cbegin() + position;
    }

    template <class K> size_type checkedPosition(const K &key) const {
        const std::ptrdiff_t found = positionOf(key);
        if (found < 0) throw std::out_of_range("key not found");
        return static_cast<size_type>(found);
    }

    template <class K> std::pair<iterator, bool> emplaceAt(K &&key, T &&value) {
        if (const std::ptrdiff_t found = positionOf(key); found >= 0) return {iteratorAt(found), false};
        Container::emplace_back(std::forward<K>(key), std::move(value));
        indexLast();
        return {std::prev(this->end()), true};
    }

    template <class K> size_type eraseKey(const K &key) {
        const std::ptrdiff_t found = positionOf(key);
        if (found < 0) return 0;
        erase(iteratorAt(found));
        return 1;
    }

    // The member just appended joins the index, which is built whole once the object is large enough. A member
    // the index could not take leaves again, so no lookup ever misses a member that is there.
    void indexLast() {
        try {
            if (!m_index.empty()) {
                m_index.add(hashOf(this->back().first), this->size());
            } else if (this->size() >= kIndexedFrom) {
                buildIndex();
            }
        } catch (...) {
            Container::pop_back();
            throw;
        }
    }

    void buildIndex() {
        try {
            m_index.reserve(this->size());
            for (size_type at = 0; at < this->size(); ++at)
                m_index.add(hashOf(entry(at).first), at + 1);
        } catch (...) {
            m_index.clear();
            throw;
        }
    }

    nimbral::detail::OrderedIndex m_index;
    [[no_unique_address]] KeyEqual m_equal;
};

} // namespace nimbral::json_objects
