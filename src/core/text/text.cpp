#include "core/text/text.h"

#include <QStringDecoder>

namespace nimbral::text {

bool isTrimSpace(char16_t unit) {
    if (unit >= 0x0009 && unit <= 0x000D) return true;
    if (unit >= 0x2000 && unit <= 0x200A) return true;
    switch (unit) {
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return false;
    }
}

QString trim(QStringView value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimSpace(value[begin].unicode()))
        ++begin;
    while (end > begin && isTrimSpace(value[end - 1].unicode()))
        --end;
    return value.sliced(begin, end - begin).toString();
}

bool isBlank(QStringView value) {
    for (QChar unit : value) {
        if (!isTrimSpace(unit.unicode())) return false;
    }
    return true;
}

// QString's own mappings are the full Unicode ones and ignore the locale; QLocale's are not used.
QString toLower(QStringView value) {
    return value.toString().toLower();
}

QString toUpper(QStringView value) {
    return value.toString().toUpper();
}

bool equalsIgnoringCase(QStringView a, QStringView b) {
    return toLower(a) == toLower(b);
}

bool containsIgnoringCase(QStringView haystack, QStringView needle) {
    return toLower(haystack).contains(toLower(needle));
}

bool startsWithIgnoringCase(QStringView value, QStringView prefix) {
    return toLower(value).startsWith(toLower(prefix));
}

QByteArray toUtf8(QStringView value) {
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

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, kDecodeFlags);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

} // namespace nimbral::text
