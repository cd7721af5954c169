#include "core/text/text.h"

#include <QStringDecoder>
#include <array>
#include <cstdint>

namespace nimbral::text {

QStringView trimmedView(QStringView value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimSpace(value[begin].unicode()))
        ++begin;
    while (end > begin && isTrimSpace(value[end - 1].unicode()))
        --end;
    return value.sliced(begin, end - begin);
}

QString trim(QStringView value) {
    return trimmedView(value).toString();
}

bool isBlank(QStringView value) {
    for (QChar unit : value) {
        if (!isTrimSpace(unit.unicode())) return false;
    }
    return true;
}

namespace {

bool isAscii(QStringView value) {
    for (const QChar unit : value) {
        if (unit.unicode() >= 0x80) return false;
    }
    return true;
}

constexpr char16_t asciiLower(char16_t unit) {
    return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + ('a' - 'A')) : unit;
}

constexpr char16_t asciiUpper(char16_t unit) {
    return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - ('a' - 'A')) : unit;
}

template <char16_t (*map)(char16_t)> QString mapAscii(QStringView value) {
    QString out(value.size(), Qt::Uninitialized);
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < value.size(); ++i)
        data[i] = map(value[i].unicode());
    return out;
}

} // namespace

// QString's own mappings are the full Unicode ones and ignore the locale; QLocale's are not used. For ASCII
// text, the usual case, they reduce to mapping A-Z, done here without QString's tables and extra copy.
// Lower-casing maps every other unit outside the surrogates to the one unit QChar::toLower gives, except
// U+0130, the one character of the Basic Multilingual Plane whose full lower case is two units.
QString toLower(QStringView value) {
    if (value.isEmpty()) return value.toString();
    QString out(value.size(), Qt::Uninitialized);
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        if (unit < 0x80) {
            data[i] = asciiLower(unit);
        } else if (QChar::isSurrogate(unit) || unit == 0x0130) {
            return value.toString().toLower();
        } else {
            data[i] = static_cast<char16_t>(QChar::toLower(char32_t{unit}));
        }
    }
    return out;
}

QString toUpper(QStringView value) {
    if (value.isEmpty() || !isAscii(value)) return value.toString().toUpper();
    return mapAscii<asciiUpper>(value);
}

bool equalsIgnoringCase(QStringView a, QStringView b) {
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode())) return false;
        }
        return true;
    }
    return toLower(a) == toLower(b);
}

QString sharedShortText(QStringView value) {
    constexpr qsizetype kMaxShortLength = 8;
    if (value.isEmpty() || value.size() > kMaxShortLength) return value.toString();
    // Direct-mapped, per thread (records are built on workers, so no lock): a slot keeps the last text that
    // hashed to it. A collision costs a copy, never a wrong text.
    constexpr std::size_t kSlotCount = 4096;
    thread_local std::array<QString, kSlotCount> recent;
    uint64_t hash = static_cast<uint64_t>(value.size());
    for (const QChar unit : value)
        hash = (hash ^ unit.unicode()) * 0x100000001b3ULL;
    QString &slot = recent[(hash ^ (hash >> 29)) & (kSlotCount - 1)];
    if (slot != value) slot = value.toString();
    return slot;
}

bool containsIgnoringCase(QStringView haystack, QStringView needle) {
    return toLower(haystack).contains(toLower(needle));
}

bool startsWithIgnoringCase(QStringView value, QStringView prefix) {
    return toLower(value).startsWith(toLower(prefix));
}

QByteArray toUtf8(QStringView value) {
    // Most texts hold no surrogate at all; one pass that the compiler can widen tells.
    char16_t surrogates = 0;
    for (const QChar unit : value)
        surrogates |= static_cast<char16_t>((unit.unicode() & 0xF800) == 0xD800);
    if (surrogates == 0) return value.toUtf8();
    QString copy;
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = value[i].unicode();
        bool lone = false;
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(value[i + 1].unicode())) {
                ++i;
            } else {
                lone = true;
            }
        } else if (QChar::isLowSurrogate(unit)) {
            lone = true;
        }
        if (!lone) continue;
        if (copy.isNull()) copy = value.toString();
        copy[i] = QChar(QChar::ReplacementCharacter);
    }
    return copy.isNull() ? value.toUtf8() : copy.toUtf8();
}

// Stateless, so a sequence cut at the end is reported instead of being held back for more input; the
// initial byte-order mark stays so callers see every U+FEFF they have to account for.
static constexpr QStringConverter::Flags kDecodeFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString decodeUtf8Lenient(const QByteArray &bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, kDecodeFlags);
    return decoder.decode(bytes);
}

QChar *decodeUtf8LenientInto(QChar *out, QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, kDecodeFlags);
    return decoder.appendToBuffer(out, bytes);
}

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, kDecodeFlags);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

} // namespace nimbral::text
