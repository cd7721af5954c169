#pragma once

#include "core/json/json_event_reader.h"

#include <cstring>
#include <string>

// The events of a JSON parse written down one per line, so the parse of nlohmann::json and
// json::readJsonEvents can be compared event for event; numbers keep their exact value and type.
namespace nimbral::testing {

class JsonEventLog {
public:
    using Json = json::Json;

    const std::string &text() const { return m_text; }

    bool null() { return add("null"); }
    bool boolean(bool value) { return add(value ? "true" : "false"); }
    bool number_integer(Json::number_integer_t value) { return add("int " + std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add("uint " + std::to_string(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return add("float " + std::to_string(bits) + " " + text);
    }
    bool string(Json::string_t &value) { return add("string " + value); }
    bool binary(Json::binary_t &) { return add("binary"); }
    bool start_object(std::size_t) { return add("{"); }
    bool end_object() { return add("}"); }
    bool start_array(std::size_t) { return add("["); }
    bool end_array() { return add("]"); }
    bool key(Json::string_t &key) { return add("key " + key); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    bool add(const std::string &line) {
        m_text += line;
        m_text += '\n';
        return true;
    }
    std::string m_text;
};

// The outcome and, for a text both accept, the events; both stop past kMaxNestingDepth.
inline std::string parsedByNlohmann(const std::string &text) {
    JsonEventLog log;
    json::detail::DepthLimitedSax<JsonEventLog> limited(log);
    const bool ok = json::Json::sax_parse(text, &limited, nlohmann::detail::input_format_t::json, true, false);
    return ok ? "ok\n" + log.text() : "rejected";
}
inline std::string parsedByReader(const std::string &text) {
    JsonEventLog log;
    const bool ok = json::readJsonEvents(text, log);
    return ok ? "ok\n" + log.text() : "rejected";
}

} // namespace nimbral::testing
