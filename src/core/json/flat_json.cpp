/*
 * Turns JSON text into a flat preorder array of nodes and reads values back from it. The builder
 * receives parser events and appends a node as each value begins, while keys and strings go into
 * one shared text buffer that nodes refer to by offset and size. Each node's end is the index just
 * past its last descendant, so a lookup steps from one member to the next by jumping to end. A
 * Value is just an owner and an index, so it reads whatever the latest read left there.
 */
#include "core/json/flat_json.h"

#include "core/containers/ordered_index.h"
#include "core/json/json_event_reader.h"
#include "core/text/number_text.h"
#include "core/text/seeded_text_hash.h"

#include <limits>

namespace nimbral::json {

// The events of one read, turned into nodes in the order their values begin.
class FlatJsonBuilder {
public:
    explicit FlatJsonBuilder(FlatJson &out) : m_out(out), m_open(out.m_open) {}

    bool null() {
        scalar(FlatJson::Kind::null);
        return true;
    }
    bool boolean(bool value) {
        scalar(FlatJson::Kind::boolean).boolean = value;
        return true;
    }
    bool number_integer(Json::number_integer_t value) {
        scalar(FlatJson::Kind::integer).integer = value;
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        scalar(FlatJson::Kind::unsignedInteger).unsignedInteger = value;
        return true;
    }
    bool number_float(Json::number_float_t value, const Json::string_t &) {
        scalar(FlatJson::Kind::floating).floating = value;
        return true;
    }
    // The node keeps an offset, not a pointer, because the shared buffer may move as later texts
    // are appended.
    bool string(Json::string_t &value) {
        FlatJson::Node &node = scalar(FlatJson::Kind::string);
        node.textAt = static_cast<std::uint32_t>(m_out.m_texts.size());
        node.textSize = static_cast<std::uint32_t>(value.size());
        m_out.m_texts.append(value);
        return true;
    }
    // The key arrives before its value, so its place is held here until add copies it into the
    // next node. A nested object may then overwrite it harmlessly.
    bool key(Json::string_t &key) {
        m_keyAt = static_cast<std::uint32_t>(m_out.m_texts.size());
        m_keySize = static_cast<std::uint32_t>(key.size());
        m_out.m_texts.append(key);
        return true;
    }
    bool start_object(std::size_t) { return open(FlatJson::Kind::object); }
    bool start_array(std::size_t) { return open(FlatJson::Kind::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    // Only a direct child of an object takes the pending key; an array element must not pick up
    // the key that introduced its array. The returned reference holds only until the next node is
    // appended.
    FlatJson::Node &add(FlatJson::Kind kind) {
        FlatJson::Node &node = m_out.m_nodes.emplace_back();
        node.kind = kind;
        if (!m_open.empty() && m_out.m_nodes[m_open.back()].kind == FlatJson::Kind::object) {
            node.keyAt = m_keyAt;
            node.keySize = m_keySize;
        }
        return node;
    }

    // A scalar has no descendants, so its end is its own index plus one.
    FlatJson::Node &scalar(FlatJson::Kind kind) {
        FlatJson::Node &node = add(kind);
        node.end = static_cast<std::uint32_t>(m_out.m_nodes.size());
        return node;
    }

    bool open(FlatJson::Kind kind) {
        add(kind);
        // The index is kept because growth of the node array would invalidate a reference; end
        // stays unset until close.
        m_open.push_back(static_cast<std::uint32_t>(m_out.m_nodes.size() - 1));
        return true;
    }

    bool close() {
        // For {"a":[1,2],"b":3} the array is node 1 and closes when four nodes exist, so its end
        // is 4, the index of b. An empty container ends at its own index plus one.
        m_out.m_nodes[m_open.back()].end = static_cast<std::uint32_t>(m_out.m_nodes.size());
        m_open.pop_back();
        return true;
    }

    FlatJson &m_out;
    std::vector<std::uint32_t> &m_open; // the objects and arrays not closed yet
    std::uint32_t m_keyAt = 0;
    std::uint32_t m_keySize = 0;
};

bool FlatJson::read(std::string_view text, int depth) {
    m_nodes.clear();
    m_texts.clear();
    m_open.clear();
    FlatJsonBuilder builder(*this);
    if (JsonEventReader<FlatJsonBuilder>(text, builder, depth).read()) return true;
    m_nodes.clear();
    // After a failed read a single default node replaces the partial tree, so root() still has a
    // node 0 to refer to.
    m_nodes.emplace_back().end = 1;
    return false;
}

FlatJson::Value FlatJson::root() const {
    return Value(this, 0);
}

// Names are found through a hash index, so an object of many members costs no more per member than a small one.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FlatJson::Value::distinctMembers() const {
    // Each pair holds the nodes where a name first and last occurs, in order of first occurrence:
    // {"a":1,"b":2,"a":3} gives (1,3) and (2,2).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> members;
    if (!isObject()) return members;
    nimbral::detail::OrderedIndex index;
    for (std::uint32_t at = m_index + 1; at < node().end; at = m_owner->m_nodes[at].end) {
        const std::string_view name = m_owner->keyOf(at);
        const std::size_t hash = text::seededByteHash(name.data(), name.size());
        const std::ptrdiff_t seen =
            index.find(hash, [&](std::size_t i) { return m_owner->keyOf(members[i].first) == name; });
        if (seen >= 0) {
            members[static_cast<std::size_t>(seen)].second = at;
            continue;
        }
        members.emplace_back(at, at);
        index.add(hash, members.size());
    }
    return members;
}

FlatJson::Value FlatJson::Value::lastWithKey(std::string_view key) const {
    // The object's own end means not found, since no member can have that index. Callers must
    // compare before reading the result, as it may lie past the last node.
    std::uint32_t last = node().end;
    for (std::uint32_t at = m_index + 1; at < node().end; at = m_owner->m_nodes[at].end) {
        if (m_owner->keyOf(at) == key) last = at;
    }
    return Value(m_owner, last);
}

std::optional<FlatJson::Value> FlatJson::Value::member(std::string_view key) const {
    if (!isObject()) return std::nullopt;
    const Value last = lastWithKey(key);
    if (last.m_index == node().end) return std::nullopt;
    return last;
}

std::optional<QString> FlatJson::Value::readText() const {
    if (kind() != Kind::string) return std::nullopt;
    return QString::fromUtf8(m_owner->m_texts.data() + node().textAt, static_cast<qsizetype>(node().textSize));
}

std::optional<QString> FlatJson::Value::textForm() const {
    switch (kind()) {
    case Kind::string: return readText();
    case Kind::boolean: return node().boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer: return QString::number(static_cast<qint64>(node().integer));
    case Kind::unsignedInteger:
        // Values above the signed 64-bit maximum go through double, which can round their last
        // digits.
        if (node().unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return QString::number(static_cast<qint64>(node().unsignedInteger));
        return text::doubleText(static_cast<double>(node().unsignedInteger));
    case Kind::floating: return text::doubleText(node().floating);
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> FlatJson::Value::readInt64Truncated() const {
    switch (kind()) {
    case Kind::integer: return node().integer;
    case Kind::unsignedInteger:
        // Converting a larger value would not preserve it, so it yields none.
        if (node().unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(node().unsignedInteger);
    case Kind::floating: return num::toInt64Checked(node().floating);
    default: return std::nullopt;
    }
}

std::optional<bool> FlatJson::Value::readBool() const {
    if (kind() != Kind::boolean) return std::nullopt;
    return node().boolean;
}

} // namespace nimbral::json
