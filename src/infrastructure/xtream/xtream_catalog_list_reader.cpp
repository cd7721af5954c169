#include "infrastructure/xtream/xtream_catalog_list_reader.h"

#include "core/json/json_event_reader.h"

#include <utility>

namespace nimbral {

using json::Json;

XtreamCatalogEntry::XtreamCatalogEntry(std::vector<std::string_view> keys)
    : m_keys(std::move(keys)), m_values(m_keys.size()), m_present(m_keys.size(), false) {
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::size_t length = m_keys[i].size();
        if (m_keysOfLength.size() <= length) m_keysOfLength.resize(length + 1);
        m_keysOfLength[length].push_back(i);
    }
}

std::ptrdiff_t XtreamCatalogEntry::indexOf(std::string_view key) const {
    // Most members are not asked for, and only keys of their length can match.
    if (key.size() >= m_keysOfLength.size()) return -1;
    for (const std::size_t i : m_keysOfLength[key.size()]) {
        if (m_keys[i] == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

const Json *XtreamCatalogEntry::member(std::string_view key) const {
    const std::ptrdiff_t index = indexOf(key);
    if (index < 0 || !m_present[static_cast<std::size_t>(index)]) return nullptr;
    return &m_values[static_cast<std::size_t>(index)];
}

Json &XtreamCatalogEntry::valueAt(std::size_t index) {
    if (!m_present[index]) {
        m_present[index] = true;
        m_set.push_back(index);
    }
    return m_values[index];
}

void XtreamCatalogEntry::reset(bool isObject) {
    m_isObject = isObject;
    if (m_present.size() != m_keys.size()) m_present.assign(m_keys.size(), false);
    for (const std::size_t index : m_set) {
        m_present[index] = false;
        m_values[index] = nullptr;
    }
    m_set.clear();
}

namespace {

// The parser's events for a list: depth 1 is inside the list, depth 2 inside an element, deeper inside a
// member's value. The values of the members asked for are built as parsing into a value builds them (a
// repeated key keeps its first position and takes the last value); everything else is skipped.
class ListEvents {
public:
    ListEvents(XtreamCatalogEntry &entry, const std::function<void(const XtreamCatalogEntry &)> &onEntry)
        : m_entry(entry), m_onEntry(onEntry) {}

    bool isList() const { return m_isList; }

    bool null() { return scalar(Json()); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &) { return scalar(Json(value)); }
    bool string(Json::string_t &value) { return scalar(Json(std::move(value))); }
    bool binary(Json::binary_t &) { return scalar(Json()); } // JSON text has none
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t &key) {
        if (!m_captured.empty()) {
            m_capturedKey = std::move(key);
        } else if (m_depth == 2 && m_inObject) {
            m_member = m_entry.indexOf(key);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }
    // Only the texts of the members asked for are kept.
    bool wantsString() const { return !m_captured.empty() || (m_depth == 2 && m_inObject && m_member >= 0); }

private:
    // Where a value read now goes inside the member being captured.
    Json &capturedSlot() {
        Json &container = *m_captured.back();
        if (container.is_array()) {
            container.push_back(nullptr);
            return container.back();
        }
        return container[m_capturedKey];
    }

    bool scalar(Json value) {
        if (!m_captured.empty()) {
            capturedSlot() = std::move(value);
        } else if (m_depth == 1) {
            // An element that is no object.
            m_entry.reset(false);
            m_onEntry(m_entry);
        } else if (m_depth == 2 && m_inObject && m_member >= 0) {
            m_entry.valueAt(static_cast<std::size_t>(m_member)) = std::move(value);
        }
        return true;
    }

    bool open(Json::value_t type) {
        if (m_depth == 0) {
            // A list is read element by element; any other value is no list.
            if (type != Json::value_t::array) return false;
            m_isList = true;
        } else if (!m_captured.empty()) {
            Json &slot = capturedSlot();
            slot = Json(type);
            m_captured.push_back(&slot);
        } else if (m_depth == 1) {
            m_inObject = type == Json::value_t::object;
            m_entry.reset(m_inObject);
            m_member = -1;
        } else if (m_depth == 2 && m_inObject && m_member >= 0) {
            Json &value = m_entry.valueAt(static_cast<std::size_t>(m_member));
            value = Json(type);
            m_captured.push_back(&value);
        }
        ++m_depth;
        return true;
    }

    bool close() {
        --m_depth;
        if (!m_captured.empty()) {
            m_captured.pop_back();
        } else if (m_depth == 1) {
            m_inObject = false;
            m_onEntry(m_entry);
        }
        return true;
    }

    XtreamCatalogEntry &m_entry;
    const std::function<void(const XtreamCatalogEntry &)> &m_onEntry;
    int m_depth = 0;
    bool m_isList = false;
    bool m_inObject = false;        // the element being read is an object
    std::ptrdiff_t m_member = -1;   // the element's member being read, as an index of the keys asked for
    std::vector<Json *> m_captured; // containers open inside a member's value
    std::string m_capturedKey;      // the key of the next value inside a captured object
};

} // namespace

XtreamCatalogListReader::Outcome
XtreamCatalogListReader::read(QByteArray utf8, XtreamCatalogEntry &entry,
                              const std::function<void(const XtreamCatalogEntry &)> &onEntry) {
    ListEvents events(entry, onEntry);
    const json::ParseOutcome outcome = json::parseLenientUtf8(std::move(utf8), events);
    return outcome == json::ParseOutcome::Ok && events.isList() ? Outcome::list : Outcome::notList;
}

} // namespace nimbral
