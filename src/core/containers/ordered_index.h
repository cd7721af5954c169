#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbral::detail {

// Open addressing with linear probing over entry positions: no node per entry, 8 bytes a slot, at most half
// the slots taken. Each slot keeps 32 bits of its key's hash, so growing never hashes a key again and most
// probes that miss never touch the key.
class OrderedIndex {
public:
    template <typename Equal> std::ptrdiff_t find(std::size_t hash, Equal &&equalAt) const {
        if (m_slots.empty()) return -1;
        const auto tag = static_cast<uint32_t>(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.position == 0) return -1;
            if (slot.tag == tag && equalAt(slot.position - 1)) return slot.position - 1;
        }
    }
    // Entry `count - 1` was just appended.
    void add(std::size_t hash, std::size_t count) {
        if (count * 2 > m_slots.size()) grow(count);
        place(Slot{static_cast<uint32_t>(hash), static_cast<uint32_t>(count)});
    }
    void reserve(std::size_t count) {
        if (count * 2 > m_slots.size()) grow(count);
    }
    bool empty() const { return m_slots.empty(); }
    void clear() { std::vector<Slot>().swap(m_slots); }
    // Entry `removed` left the vector and every later one moved down a place. Re-placing the rest into
    // cleared slots keeps every probe chain unbroken; removal costs a pass over the slots, like the vector's.
    void remove(std::size_t removed) {
        std::vector<Slot> old(m_slots.size());
        old.swap(m_slots);
        const auto gone = static_cast<uint32_t>(removed + 1);
        for (const Slot &slot : old) {
            if (slot.position == 0 || slot.position == gone) continue;
            place(Slot{slot.tag, slot.position > gone ? slot.position - 1 : slot.position});
        }
    }
    // Starts loading the slot where the key of this hash goes, so that a lookup soon after does not wait.
    void prefetch(std::size_t hash) const {
        if (!m_slots.empty()) __builtin_prefetch(&m_slots[static_cast<uint32_t>(hash) & (m_slots.size() - 1)]);
    }

private:
    struct Slot {
        uint32_t tag = 0;
        uint32_t position = 0; // entry position + 1; 0 marks a free slot
    };

    void grow(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot &slot : old)
            if (slot.position != 0) place(slot);
    }
    void place(Slot slot) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = slot.tag & mask;
        while (m_slots[at].position != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }

    std::vector<Slot> m_slots;
};

} // namespace nimbral::detail
