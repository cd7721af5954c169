/*
 * Turns JSON text into Json values, reads typed values out of them and writes them back as UTF-8.
 * The parse functions lead to parseUtf8, which asks about a stop, then tests for blank text, then
 * for nesting, and only then reads; StoppableValueBuilder makes the value from the events of that
 * read. The lenient functions first repair invalid bytes and unpaired surrogate escapes, since
 * parseUtf8 itself answers Broken to both. Readers that take a key look the member up and pass it
 * to the reader of one value, so the type rules live in one place.
 */
#include "core/json/json.h"

#include "core/async/operation_token.h"
#include "core/json/json_event_reader.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

#include <limits>

namespace nimbral::json {

namespace {

// Wider than the JSON grammar, which has no \v or \f: a text of nothing but "\f" is Blank, while
// "\f1" is not blank and the parser rejects it as Broken.
bool isAsciiJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first ASCII byte that is no space settles the answer, so ordinary JSON costs a byte or two
// here. Empty input is blank.
bool isBlankUtf8(const QByteArray &utf8) {
    for (const char c : utf8) {
        if (isAsciiJsonSpace(c)) continue;
        // Non-ASCII white space (U+00A0, U+FEFF, …) counts too, so only then is the text decoded.
        if (static_cast<unsigned char>(c) >= 0x80) return text::isBlank(text::decodeUtf8Lenient(utf8));
        return false;
    }
    return true;
}

// No reply or file of ours nests anywhere near kMaxNestingDepth. Deeper values would overflow the stack
// wherever they are copied, compared or written out, all of which recurse.

// The bytes nestsTooDeep stops at; every other byte is passed over.
struct NestingBytes {
    bool marks[256] = {};
    // Filled at compile time. The index goes through unsigned char because a plain char may be
    // signed, and bytes from 0x80 up would then index before the table.
    constexpr NestingBytes() {
        for (const char c : {'"', '\\', '[', ']', '{', '}', '\0'})
            marks[static_cast<unsigned char>(c)] = true;
    }
};
constexpr NestingBytes kNestingBytes;

// Brackets outside strings only; on text that is not JSON the answer does not matter, the parser rejects it.
// The parser takes a NUL byte outside a string for the end of the text, so the count ends there too.
bool nestsTooDeep(const QByteArray &utf8) {
    int depth = 0;
    bool inString = false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!kNestingBytes.marks[bytes[i]]) continue;
        const char c = static_cast<char>(bytes[i]);
        if (inString) {
            if (c == '\\') {
                // Without this skip the quote in \" would end the string and the brackets after it
                // would be counted. A backslash as the last byte just moves i past the end, which
                // ends the loop.
                ++i; // the escaped byte
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '\0') {
            // Reached only outside a string; a NUL inside one is marked too but matches neither
            // branch above and is passed over.
            return false;
        } else if (c == '[' || c == '{') {
            // The 512th open bracket still passes, the 513th does not.
            if (++depth > kMaxNestingDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The parser's own value builder, which asks now and then whether to stop: once every thousand events costs
// nothing next to building them, and a read stops within microseconds of the request.
class StoppableValueBuilder {
public:
    // Both arguments are held by reference, so the value and the stop function must outlive the
    // builder.
    StoppableValueBuilder(Json &out, const StopRequested &stopRequested)
        : m_builder(out, /*allow_exceptions=*/false), m_stopRequested(stopRequested) {}

    // Tells a stop from bad JSON, since either one ends the read with false.
    bool stopped() const { return m_stopped; }
    bool is_errored() const { return m_builder.is_errored(); }

    bool null() { return goOn() && m_builder.null(); }
    bool boolean(bool value) { return goOn() && m_builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return goOn() && m_builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return goOn() && m_builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return goOn() && m_builder.number_float(value, text);
    }
    bool string(Json::string_t &value) { return goOn() && m_builder.string(value); }
    bool binary(Json::binary_t &value) { return goOn() && m_builder.binary(value); }
    bool start_object(std::size_t size) { return goOn() && m_builder.start_object(size); }
    bool start_array(std::size_t size) { return goOn() && m_builder.start_array(size); }
    bool key(Json::string_t &key) { return goOn() && m_builder.key(key); }
    // Closing events skip goOn: they add no value, and a stop can wait for the next value, key or
    // opening bracket.
    bool end_object() { return m_builder.end_object(); }
    bool end_array() { return m_builder.end_array(); }
    bool parse_error(std::size_t at, const std::string &token, const nlohmann::detail::exception &error) {
        return m_builder.parse_error(at, token, error);
    }

private:
    bool goOn() {
        // The mask is zero at events 1024, 2048 and so on, so the function is asked only there.
        // Without a stop function the test ends at its first half and nothing is counted.
        if (!m_stopRequested || (++m_events & 1023) != 0) return true;
        m_stopped = m_stopRequested();
        return !m_stopped;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    const StopRequested &m_stopRequested;
    std::uint32_t m_events = 0;
    bool m_stopped = false;
};

// An empty function counts as "never stop", which is what the default argument gives.
void throwIfStopRequested(const StopRequested &stopRequested) {
    if (stopRequested && stopRequested()) throw OperationCanceledException();
}

ParseResult parseUtf8(const QByteArray &utf8, const StopRequested &stopRequested = {}) {
    throwIfStopRequested(stopRequested);
    if (isBlankUtf8(utf8)) return {ParseOutcome::Blank, Json()};
    // Must come before the build: a value nested too deep is never made, so nothing has to recurse
    // through it, not even to destroy it.
    if (nestsTooDeep(utf8)) return {ParseOutcome::Broken, Json()};
    Json value;
    StoppableValueBuilder builder(value, stopRequested);
    // The event reader reads valid UTF-8 several times faster and accepts exactly what the parser accepts; the
    // parser itself judges the rest.
    const bool read =
        QUtf8StringView(utf8).isValidUtf8()
            ? readJsonEvents(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), builder)
            : Json::sax_parse(utf8.cbegin(), utf8.cend(), &builder, nlohmann::detail::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false);
    // Tested before the errors, because a stopped read also returns false and would otherwise be
    // reported as Broken. The half-built value is dropped.
    if (builder.stopped()) throw OperationCanceledException();
    if (!read || builder.is_errored()) return {ParseOutcome::Broken, Json()};
    return {ParseOutcome::Ok, std::move(value)};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
int escapedUnit(const QByteArray &s, qsizetype at) {
    // The length test comes first, so callers may pass a position at or past the end, as the
    // look-ahead for a second escape does.
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(s[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The -1 of escapedUnit lies outside this range and the next, so "no escape here" needs no test of
// its own when looking for a low surrogate.
bool isHighSurrogate(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Escapes are read pairwise ("\\" consumes both characters), so "\\ud800" (an escaped backslash)
// is left alone.
QByteArray replaceUnpairedSurrogateEscapes(const QByteArray &utf8) {
    if (std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())).find("\\u") == std::string_view::npos)
        return utf8;
    QByteArray out;
    // The replacement is six bytes, as long as the escape it replaces, so the output has the
    // length of the input.
    out.reserve(utf8.size());
    qsizetype i = 0;
    while (i < utf8.size()) {
        // A lone backslash at the very end is copied as well and left for the parser to reject.
        if (utf8[i] != '\\' || i + 1 >= utf8.size()) {
            out.append(utf8[i++]);
            continue;
        }
        const int unit = escapedUnit(utf8, i);
        if (unit < 0 || !(isHighSurrogate(unit) || isLowSurrogate(unit))) {
            out.append(utf8.constData() + i, 2);
            i += 2;
            continue;
        }
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(utf8, i + 6))) {
            out.append(utf8.constData() + i, 12);
            i += 12;
            continue;
        }
        out.append("\\uFFFD");
        i += 6;
    }
    return out;
}

// The return type is spelled out because std::nullopt alone could not tell it. A missing member
// and one of the wrong type both give none.
template <typename Read>
auto readMember(const Json &object, std::string_view key, Read read) -> decltype(read(object)) {
    const Json *value = member(object, key);
    if (value == nullptr) return std::nullopt;
    return read(*value);
}

} // namespace

ParseResult parse(const QByteArray &utf8) {
    return parseUtf8(utf8);
}

// Blank text is answered before the conversion to UTF-8 is paid for.
ParseResult parse(QStringView text) {
    if (text::isBlank(text)) return {ParseOutcome::Blank, Json()};
    return parseUtf8(text::toUtf8(text));
}

ParseResult parseLenient(const QByteArray &utf8, const StopRequested &stopRequested) {
    // Asked here as well as in parseUtf8, so a request already made saves decoding and copying a
    // large text.
    throwIfStopRequested(stopRequested);
    if (utf8.isValidUtf8()) return parseUtf8(replaceUnpairedSurrogateEscapes(utf8), stopRequested);
    // Decoding and encoding again leaves valid UTF-8, which lets parseUtf8 take the fast event
    // reader. Bytes that are valid already skip this round trip.
    return parseUtf8(replaceUnpairedSurrogateEscapes(text::toUtf8(text::decodeUtf8Lenient(utf8))), stopRequested);
}

// Blank leaves `utf8` untouched. Ok says only that there is something to parse: neither the UTF-8
// nor the JSON has been checked, and Broken is never returned.
ParseOutcome prepareLenientUtf8(QByteArray &utf8) {
    if (isBlankUtf8(utf8)) return ParseOutcome::Blank;
    utf8 = replaceUnpairedSurrogateEscapes(utf8);
    return ParseOutcome::Ok;
}

ParseResult parseLenient(QStringView text, const StopRequested &stopRequested) {
    throwIfStopRequested(stopRequested);
    if (text::isBlank(text)) return {ParseOutcome::Blank, Json()};
    return parseUtf8(replaceUnpairedSurrogateEscapes(text::toUtf8(text)), stopRequested);
}

std::optional<QString> readText(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    const auto &s = value.get_ref<const Json::string_t &>();
    // The size is passed along, so a NUL character inside the string does not cut it short.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<QString> textForm(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string: return readText(value);
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer: return QString::number(static_cast<qint64>(value.get<int64_t>()));
    // The event reader delivers integers without a minus sign as unsigned, so a plain 5 comes
    // here. From 9223372036854775808 up the number no longer fits int64_t and is written as a
    // double.
    case Json::value_t::number_unsigned:
        if (const auto v = readInt64Strict(value)) return QString::number(static_cast<qint64>(*v));
        return text::doubleText(value.get<double>());
    case Json::value_t::number_float: return text::doubleText(value.get<double>());
    default: return std::nullopt;
    }
}

std::optional<int64_t> readInt64Strict(const Json &value) {
    // Must precede the test below, because is_number_integer() is true for unsigned numbers too
    // and get<int64_t>() would wrap a large one to a negative.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return std::nullopt;
}

std::optional<int64_t> readInt64Truncated(const Json &value) {
    // Only doubles need the checked conversion: 2.9 gives 2, and one outside int64_t gives none.
    if (value.is_number_float()) return num::toInt64Checked(value.get<double>());
    return readInt64Strict(value);
}

std::optional<double> readDouble(const Json &value) {
    if (!value.is_number()) return std::nullopt;
    // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
    return value.get<double>();
}

std::optional<bool> readBool(const Json &value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

// The pointer leads into `object` and lasts no longer than the member does. A member holding JSON
// null is found, so its pointer is not nullptr.
const Json *member(const Json &object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json *readObject(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    return value != nullptr && value->is_object() ? value : nullptr;
}

const Json *readArray(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    return value != nullptr && value->is_array() ? value : nullptr;
}

// The lambda picks the overload for one value; the bare name readText would be ambiguous as an
// argument. The readers below do the same.
std::optional<QString> readText(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return readText(v); });
}

std::optional<QString> textForm(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return textForm(v); });
}

std::optional<int64_t> readInt64Strict(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return readInt64Strict(v); });
}

std::optional<int64_t> readInt64Truncated(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return readInt64Truncated(v); });
}

std::optional<double> readDouble(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return readDouble(v); });
}

std::optional<bool> readBool(const Json &object, std::string_view key) {
    return readMember(object, key, [](const Json &v) { return readBool(v); });
}

Json fromText(QStringView text) {
    return Json(keyOf(text));
}

// Present but empty text becomes "", not null.
Json fromOptionalText(const std::optional<QString> &text) {
    return text ? fromText(*text) : Json(nullptr);
}

std::string keyOf(QStringView text) {
    const QByteArray utf8 = text::toUtf8(text);
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString keyText(const std::string &key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

namespace {

QByteArray dumpWith(const Json &value, int indent) {
    // Strings from fromText are valid UTF-8 already; replacing keeps dump() from throwing on a raw one.
    const std::string out = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

QByteArray dump(const Json &value) {
    return dumpWith(value, -1);
}

QByteArray dumpIndented(const Json &value) {
    return dumpWith(value, 2);
}

} // namespace nimbral::json
