#pragma once

#include "core/json/json_object_map.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Ordered JSON: member order is kept on read and write, integers stay apart from doubles ("2.0" stays a
// double), and every reader answers "none" instead of throwing on a missing member or a wrong type. A member
// is found by name in the same time however many an object holds, so reading grows with the text's size.
namespace nimbral::json {

using Json = nlohmann::basic_json<json_objects::JsonObjectMap>;

enum class ParseOutcome {
    Blank,  // empty after trimming: callers fall back silently
    Ok,     // valid JSON of any kind, bare scalars included
    Broken, // not JSON: callers fall back and warn
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Blank;
    Json value; // null unless outcome is Ok

    bool ok() const { return outcome == ParseOutcome::Ok; }
};

// Bytes are UTF-8; invalid UTF-8 inside the text makes it Broken, and so do arrays and objects nested
// more than 512 deep. A repeated key keeps its first position and takes the last value.
ParseResult parse(const QByteArray &utf8);
ParseResult parse(QStringView text);
// Asked on the reading thread, before a read and every thousand values or so while it runs: true stops it.
using StopRequested = std::function<bool()>;

// As parse, after rewriting each unpaired \uD800–\uDFFF escape to \uFFFD (and, for bytes, each invalid
// UTF-8 sequence to U+FFFD), so one bad title cannot fail a whole provider reply. A read stopped through
// `stopRequested` throws OperationCanceledException.
ParseResult parseLenient(const QByteArray &utf8, const StopRequested &stopRequested = {});
ParseResult parseLenient(QStringView text, const StopRequested &stopRequested = {});

// Arrays and objects nested deeper than this make a text Broken.
inline constexpr int kMaxNestingDepth = 512;

// What parseLenient(text) does to the UTF-8 of text (text::toUtf8) before it parses, but for the nesting
// test: Blank for blank text, else Ok, with the escapes rewritten in `utf8`.
ParseOutcome prepareLenientUtf8(QByteArray &utf8);

// --- Readers of one value; none never throw. ---

// A string as QString; any other type gives none.
std::optional<QString> readText(const Json &value);
// Text form of a scalar: a string as is, an integer in decimal, a double through text::doubleText
// (2.0 -> "2.0"), a bool as "true"/"false"; null, objects and arrays give none.
std::optional<QString> textForm(const Json &value);
// An integer number that fits int64_t; doubles ("2.0" included), larger numbers and other types give none.
std::optional<int64_t> readInt64Strict(const Json &value);
inline std::optional<int64_t> asInt64(const Json &value) {
    return readInt64Strict(value);
}
// An integer as is, a double truncated toward zero when it fits int64_t; other types give none.
std::optional<int64_t> readInt64Truncated(const Json &value);
// Any number (integers converted); other types give none.
std::optional<double> readDouble(const Json &value);
// true/false only; other types give none.
std::optional<bool> readBool(const Json &value);

// --- Members, looked up with find(): nothing is inserted and a non-object gives none. ---

// The member named key, or nullptr when object is not an object or has no such member.
const Json *member(const Json &object, std::string_view key);
// The member when it is an object (or an array), else nullptr.
const Json *readObject(const Json &object, std::string_view key);
const Json *readArray(const Json &object, std::string_view key);
std::optional<QString> readText(const Json &object, std::string_view key);
std::optional<QString> textForm(const Json &object, std::string_view key);
std::optional<int64_t> readInt64Strict(const Json &object, std::string_view key);
std::optional<int64_t> readInt64Truncated(const Json &object, std::string_view key);
std::optional<double> readDouble(const Json &object, std::string_view key);
std::optional<bool> readBool(const Json &object, std::string_view key);

// --- Writing. ---

// A JSON string from UTF-16 text; a lone surrogate becomes U+FFFD.
Json fromText(QStringView text);
// A JSON string, or null when absent.
Json fromOptionalText(const std::optional<QString> &text);
// Object keys: UTF-8 in, QString out (for iterating members).
std::string keyOf(QStringView text);
QString keyText(const std::string &key);

// Compact form for files and request bodies; member order kept; 24.0 -> "24.0", 7.5 -> "7.5".
QByteArray dump(const Json &value);
// Two-space indented form for reports.
QByteArray dumpIndented(const Json &value);

} // namespace nimbral::json
