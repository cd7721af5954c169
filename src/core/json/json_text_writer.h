#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbral::json {

// Appends compact JSON text to a string, byte for byte as dump() writes the same values: strings as UTF-8
// with dump()'s escapes (\" \\ \b \f \n \r \t, other control characters as \u00xx, nothing else), a lone
// surrogate as U+FFFD (as fromText makes it). For large documents written straight from records, with no tree.
class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string &out) : m_out(out) {}

    void raw(std::string_view text) { m_out.append(text); }
    void raw(char c) { m_out.push_back(c); }
    void string(QStringView text);
    void optionalString(const std::optional<QString> &text) {
        if (text) {
            string(*text);
        } else {
            null();
        }
    }
    void integer(int64_t value);
    void optionalInteger(const std::optional<int64_t> &value) {
        if (value) {
            integer(*value);
        } else {
            null();
        }
    }
    void boolean(bool value) { raw(value ? std::string_view("true") : std::string_view("false")); }
    void null() { raw(std::string_view("null")); }
    // A small value built as a tree elsewhere.
    void value(const Json &value);
    // `"name":`; names are plain ASCII literals that need no escape.
    void key(std::string_view name) {
        m_out.push_back('"');
        m_out.append(name);
        m_out.append("\":", 2);
    }

private:
    std::string &m_out;
};

} // namespace nimbral::json
