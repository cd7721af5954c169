#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbral::json {

// One JSON value read into a flat list of nodes and one buffer of texts, both kept from one read to the next:
// a reader of many small objects allocates nothing per member. Reads exactly what readStreamedElement reads
// (the same texts accepted, the same values), and answers as the readers of json.h answer for the value
// parse builds: a repeated key keeps its first position and takes the last value.
class FlatJson {
public:
    enum class Kind : std::uint8_t { null, boolean, integer, unsignedInteger, floating, string, object, array };

    class Value;

private:
    struct Node {
        Kind kind = Kind::null;
        bool boolean = false;
        std::uint32_t keyAt = 0; // in m_texts, for a member of an object
        std::uint32_t keySize = 0;
        std::uint32_t textAt = 0; // in m_texts, for a string
        std::uint32_t textSize = 0;
        std::uint32_t end = 0; // the index past this node and everything inside it
        union {
            std::int64_t integer;
            std::uint64_t unsignedInteger;
            double floating = 0;
        };
    };

public:
    FlatJson() { m_nodes.emplace_back().end = 1; }

    // Reads `text` strictly, nested inside `depth` levels of a larger text; false when it is not valid JSON.
    bool read(std::string_view text, int depth = 0);

    // The value read last; null before the first read and after a failed one.
    Value root() const;

    // A node of the value read last; valid until the next read.
    class Value {
    public:
        Kind kind() const { return node().kind; }
        bool isObject() const { return kind() == Kind::object; }
        bool isArray() const { return kind() == Kind::array; }

        // The member named key (its last value), or none when this is no object or has no such member.
        std::optional<Value> member(std::string_view key) const;
        // The members, each name once, in order of first appearance, each with its last value; `visit(name,
        // value)`.
        template <typename Visit> void forEachMember(Visit visit) const {
            for (const auto &[first, last] : distinctMembers())
                visit(m_owner->keyOf(first), Value(m_owner, last));
        }
        // The elements of an array in order; `visit(value)`.
        template <typename Visit> void forEachElement(Visit visit) const {
            if (!isArray()) return;
            for (std::uint32_t at = m_index + 1; at < node().end; at = m_owner->m_nodes[at].end)
                visit(Value(m_owner, at));
        }

        // As json::readText, json::textForm, json::readInt64Truncated and json::readBool of the parsed value.
        std::optional<QString> readText() const;
        std::optional<QString> textForm() const;
        std::optional<std::int64_t> readInt64Truncated() const;
        std::optional<bool> readBool() const;

    private:
        friend class FlatJson;
        Value(const FlatJson *owner, std::uint32_t index) : m_owner(owner), m_index(index) {}
        const Node &node() const { return m_owner->m_nodes[m_index]; }
        // Each name once, in order of first appearance: the node of its first member and of its last.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> distinctMembers() const;
        Value lastWithKey(std::string_view key) const;

        const FlatJson *m_owner;
        std::uint32_t m_index;
    };

private:
    friend class FlatJsonBuilder;

    std::string_view keyOf(std::uint32_t index) const {
        return std::string_view(m_texts).substr(m_nodes[index].keyAt, m_nodes[index].keySize);
    }

    std::vector<Node> m_nodes;
    std::string m_texts;
    std::vector<std::uint32_t> m_open;
};

} // namespace nimbral::json
