#pragma once

#include "core/json/json.h"
#include "core/json/json_scan.h"

#include <QUtf8StringView>
#include <charconv>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace nimbral::json {

// Json::sax_parse(text, sax) with a strict parse (nothing but white space after the value) and no comments,
// for text that is valid UTF-8 and nests no deeper than kMaxNestingDepth (deeper text is rejected, as
// parseLenient rejects it): the same texts are accepted, the same events reach `sax` in the same order with
// the same values, and parse_error is called where a parse fails (its arguments do not matter to our readers
// and are not the same). Several times faster, because runs of plain characters are copied whole instead of
// one byte at a time.
//
// A reader that wants an object's text instead of its events says so through `defersObject()`; the object is
// then passed over by matching brackets outside strings, unchecked, and handed to `deferredObject(text)`.
template <typename Sax> class JsonEventReader {
public:
    // `depth` is the nesting the text sits in, for a text cut from a larger one.
    JsonEventReader(std::string_view text, Sax &sax, int depth = 0)
        : m_at(text.data()), m_end(text.data() + text.size()), m_sax(sax), m_depth(depth) {}

    bool read() {
        // The parser skips a byte-order mark at the very start; a first byte of one alone is an error.
        if (m_at < m_end && static_cast<unsigned char>(*m_at) == 0xEF) {
            if (m_end - m_at < 3 || static_cast<unsigned char>(m_at[1]) != 0xBB ||
                static_cast<unsigned char>(m_at[2]) != 0xBF)
                return fail();
            m_at += 3;
        }
        skipSpace();
        if (!value()) return fail();
        skipSpace();
        // The parser takes a NUL byte for the end of its input: whatever follows one is never read.
        return m_at == m_end || *m_at == '\0' || fail();
    }

private:
    bool fail() {
        const nlohmann::detail::parse_error error = nlohmann::detail::parse_error::create(101, 0, "", nullptr);
        m_sax.parse_error(0, std::string(), error);
        return false;
    }

    void skipSpace() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    bool value() {
        if (m_at == m_end) return false;
        switch (*m_at) {
        case '{':
            if constexpr (requires { m_sax.defersObject(); }) {
                if (m_sax.defersObject()) return deferredObject();
            }
            return object();
        case '[': return array();
        case '"': {
            ++m_at;
            // A reader that does not need the text of this string gets it empty.
            bool keep = true;
            if constexpr (requires { m_sax.wantsString(); }) keep = m_sax.wantsString();
            if (!(keep ? string<true>(m_text) : string<false>(m_text))) return false;
            return m_sax.string(m_text);
        }
        case 't': return literal("true") && m_sax.boolean(true);
        case 'f': return literal("false") && m_sax.boolean(false);
        case 'n': return literal("null") && m_sax.null();
        default: return number();
        }
    }

    bool object() {
        ++m_at;
        const Nesting nesting(m_depth);
        if (m_depth > kMaxNestingDepth || !m_sax.start_object(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (m_at < m_end && *m_at == '}') {
            ++m_at;
            return m_sax.end_object();
        }
        while (true) {
            if (m_at == m_end || *m_at != '"') return false;
            ++m_at;
            if (!string<true>(m_text) || !m_sax.key(m_text)) return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':') return false;
            ++m_at;
            skipSpace();
            if (!value()) return false;
            skipSpace();
            if (m_at == m_end) return false;
            if (*m_at == '}') {
                ++m_at;
                return m_sax.end_object();
            }
            if (*m_at != ',') return false;
            ++m_at;
            skipSpace();
        }
    }

    bool deferredObject() {
        const char *begin = m_at;
        const char *end = scan::endOfContainer(m_at, m_end);
        if (end == nullptr) return false;
        m_at = end;
        return m_sax.deferredObject(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }

    bool array() {
        ++m_at;
        const Nesting nesting(m_depth);
        if (m_depth > kMaxNestingDepth || !m_sax.start_array(static_cast<std::size_t>(-1))) return false;
        skipSpace();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            return m_sax.end_array();
        }
        while (true) {
            if (!value()) return false;
            skipSpace();
            if (m_at == m_end) return false;
            if (*m_at == ']') {
                ++m_at;
                return m_sax.end_array();
            }
            if (*m_at != ',') return false;
            ++m_at;
            skipSpace();
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hexadecimal digits after "\u", or -1.
    int escapedUnit() {
        if (m_end - m_at < 4) return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_at[i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    template <bool Keep> static void appendUtf8(std::string &out, uint32_t code) {
        if constexpr (!Keep) return;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The rest of a string after its opening quote, unescaped into `out` (or only checked, when not Keep).
    template <bool Keep> bool string(std::string &out) {
        out.clear();
        while (true) {
            // A run of characters that stand for themselves.
            const char *run = m_at;
            m_at = scan::endOfPlainRun(m_at, m_end);
            if constexpr (Keep) out.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end) return false;
            const char c = *m_at++;
            if (c == '"') return true;
            if (c != '\\') return false; // a control character
            if (m_at == m_end) return false;
            switch (*m_at++) {
            case '"': appendUtf8<Keep>(out, '"'); break;
            case '\\': appendUtf8<Keep>(out, '\\'); break;
            case '/': appendUtf8<Keep>(out, '/'); break;
            case 'b': appendUtf8<Keep>(out, '\b'); break;
            case 'f': appendUtf8<Keep>(out, '\f'); break;
            case 'n': appendUtf8<Keep>(out, '\n'); break;
            case 'r': appendUtf8<Keep>(out, '\r'); break;
            case 't': appendUtf8<Keep>(out, '\t'); break;
            case 'u': {
                const int unit = escapedUnit();
                if (unit < 0) return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') return false;
                    m_at += 2;
                    const int low = escapedUnit();
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    appendUtf8<Keep>(out, 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                                              (static_cast<uint32_t>(low) - 0xDC00));
                } else {
                    appendUtf8<Keep>(out, static_cast<uint32_t>(unit));
                }
                break;
            }
            default: return false;
            }
        }
    }

    static bool isDigit(char c) {
        return c >= '0' && c <= '9';
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, read as the parser reads it: an unsigned or a signed
    // integer when it is one that fits, else a double, which must be finite.
    bool number() {
        const char *start = m_at;
        const bool negative = m_at < m_end && *m_at == '-';
        if (negative) ++m_at;
        if (m_at == m_end || !isDigit(*m_at)) return false;
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        }
        bool integral = true;
        if (m_at < m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) return false;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) return false;
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        }
        if (integral) {
            if (negative) {
                int64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) return m_sax.number_integer(value);
            } else {
                uint64_t value = 0;
                if (std::from_chars(start, m_at, value).ec == std::errc()) return m_sax.number_unsigned(value);
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        m_text.assign(start, static_cast<std::size_t>(m_at - start));
        if (error == std::errc() && end == m_at) return m_sax.number_float(value, m_text);
        // Out of range: the parser's own reading decides (an underflow is a small number, an overflow fails).
        const Json parsed = Json::parse(m_text, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_number_float()) return false;
        return m_sax.number_float(parsed.get<double>(), m_text);
    }

    // The depth of the object or array being read, one deeper for its lifetime.
    struct Nesting {
        explicit Nesting(int &depth) : m_depth(++depth) {}
        ~Nesting() { --m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        int &m_depth;
    };

    const char *m_at;
    const char *m_end;
    Sax &m_sax;
    std::string m_text;
    int m_depth = 0;
};

// Json::sax_parse(text, sax), strict and without comments, for valid UTF-8 text, faster.
template <typename Sax> bool readJsonEvents(std::string_view text, Sax &sax) {
    return JsonEventReader<Sax>(text, sax).read();
}

namespace detail {
// Stops a parse that nests too deep, as parse does before it starts: a text nested that deep is Broken
// either way, whether its parse gets that far or fails earlier.
template <typename Sax> class DepthLimitedSax {
public:
    explicit DepthLimitedSax(Sax &sax) : m_sax(sax) {}
    bool null() { return m_sax.null(); }
    bool boolean(bool value) { return m_sax.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return m_sax.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return m_sax.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return m_sax.number_float(value, text);
    }
    bool string(Json::string_t &value) { return m_sax.string(value); }
    bool wantsString() requires requires(Sax &sax) { sax.wantsString(); }
    { return m_sax.wantsString(); }
    bool binary(Json::binary_t &value) { return m_sax.binary(value); }
    bool start_object(std::size_t size) { return ++m_depth <= kMaxNestingDepth && m_sax.start_object(size); }
    bool start_array(std::size_t size) { return ++m_depth <= kMaxNestingDepth && m_sax.start_array(size); }
    bool key(Json::string_t &key) { return m_sax.key(key); }
    bool end_object() {
        --m_depth;
        return m_sax.end_object();
    }
    bool end_array() {
        --m_depth;
        return m_sax.end_array();
    }
    bool parse_error(std::size_t at, const std::string &token, const nlohmann::detail::exception &error) {
        return m_sax.parse_error(at, token, error);
    }

private:
    Sax &m_sax;
    int m_depth = 0;
};
} // namespace detail

// parseLenient(text) for the UTF-8 of text, with the parser's events handed to `sax` (the SAX interface of
// nlohmann::json) instead of building the value, so a reader can keep only what it needs of a large text.
// The same texts are accepted as by parseLenient: Broken when the parser rejects it or `sax` stops it.
template <typename Sax> ParseOutcome parseLenientUtf8(QByteArray utf8, Sax &sax) {
    const ParseOutcome prepared = prepareLenientUtf8(utf8);
    if (prepared != ParseOutcome::Ok) return prepared;
    detail::DepthLimitedSax<Sax> limited(sax);
    const bool parsed =
        QUtf8StringView(utf8).isValidUtf8()
            ? readJsonEvents(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), limited)
            : Json::sax_parse(utf8.cbegin(), utf8.cend(), &limited, nlohmann::detail::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false);
    return parsed ? ParseOutcome::Ok : ParseOutcome::Broken;
}

} // namespace nimbral::json
