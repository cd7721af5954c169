#include "infrastructure/epg/xmltv_guide_text.h"

#include "core/text/text.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace nimbral::xmltv {

namespace {

// The ECMAScript \s set: the trim set without U+0085.
bool isRegexSpace(char16_t unit) {
    return unit != 0x85 && text::isTrimSpace(unit);
}

constexpr int kCandidatesBeforeMemmem = 48;

bool isAsciiSpace(unsigned char byte) {
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}

} // namespace

qsizetype Utf16GuideText::find(QLatin1StringView needle, qsizetype from, qsizetype to) const {
    if (to - from < needle.size()) return -1;
    const qsizetype found = m_text.sliced(from, to - from).indexOf(needle);
    return found < 0 ? -1 : from + found;
}

qsizetype Utf16GuideText::findChar(char ascii, qsizetype from, qsizetype to) const {
    if (from >= to) return -1;
    const qsizetype found = m_text.sliced(from, to - from).indexOf(QChar(QLatin1Char(ascii)));
    return found < 0 ? -1 : from + found;
}

bool Utf16GuideText::rangesEqual(qsizetype begin1, qsizetype end1, qsizetype begin2, qsizetype end2) const {
    return m_text.sliced(begin1, end1 - begin1) == m_text.sliced(begin2, end2 - begin2);
}

qsizetype Utf16GuideText::regexSpaceLengthAt(qsizetype i, qsizetype to) const {
    return i < to && isRegexSpace(m_text[i].unicode()) ? 1 : 0;
}

qsizetype Utf16GuideText::contentStart() const {
    qsizetype at = 0;
    if (!m_text.isEmpty() && m_text[0] == QChar(0xFEFF)) at = 1;
    while (at < m_text.size() && m_text[at].unicode() <= 32)
        ++at;
    return at;
}

qsizetype Utf8GuideBytes::find(QLatin1StringView needle, qsizetype from, qsizetype to) const {
    const qsizetype length = needle.size();
    if (length == 0 || to - from < length) return -1;
    const char *base = m_bytes.data();
    const char *at = base + from;
    const char *last = base + to - length;
    // The next tag is usually a few candidates away, where a scan for the first byte beats memmem's set-up;
    // a search that keeps missing (a whole-text pass) goes over to memmem.
    const char first = needle.front().toLatin1();
    for (int misses = 0; at <= last; ++misses) {
        if (misses == kCandidatesBeforeMemmem) {
            const void *found =
                memmem(at, static_cast<size_t>(base + to - at), needle.data(), static_cast<size_t>(length));
            return found ? static_cast<const char *>(found) - base : -1;
        }
        at = static_cast<const char *>(std::memchr(at, first, static_cast<size_t>(last - at + 1)));
        if (!at) return -1;
        if (std::memcmp(at + 1, needle.data() + 1, static_cast<size_t>(length - 1)) == 0) return at - base;
        ++at;
    }
    return -1;
}

qsizetype Utf8GuideBytes::findChar(char ascii, qsizetype from, qsizetype to) const {
    if (from >= to) return -1;
    const void *found = std::memchr(m_bytes.data() + from, ascii, static_cast<size_t>(to - from));
    return found ? static_cast<const char *>(found) - m_bytes.data() : -1;
}

bool Utf8GuideBytes::rangesEqual(qsizetype begin1, qsizetype end1, qsizetype begin2, qsizetype end2) const {
    return end1 - begin1 == end2 - begin2 &&
           std::memcmp(m_bytes.data() + begin1, m_bytes.data() + begin2, static_cast<size_t>(end1 - begin1)) == 0;
}

QString Utf8GuideBytes::decode(qsizetype begin, qsizetype end) const {
    const char *first = m_bytes.data() + begin;
    const qsizetype length = end - begin;
    if (std::all_of(first, first + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(first, length);
    // Decoding through the ASCII byte at `end` reads a broken sequence before it exactly as the whole text
    // does, whatever the decoder makes of a sequence cut at the end of its input.
    const qsizetype withDelimiter = end < m_bytes.size() ? length + 1 : length;
    QString decoded = text::decodeUtf8Lenient(QByteArray::fromRawData(first, withDelimiter));
    if (withDelimiter > length) decoded.chop(1);
    return decoded;
}

qsizetype Utf8GuideBytes::regexSpaceLengthAt(qsizetype i, qsizetype to) const {
    if (i >= to) return 0;
    const auto byte = [this](qsizetype k) { return static_cast<unsigned char>(m_bytes[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return isAsciiSpace(b0) ? 1 : 0;
    if (b0 == 0xC2) return i + 1 < to && byte(i + 1) == 0xA0 ? 2 : 0; // U+00A0
    if (i + 2 >= to) return 0;
    const unsigned char b1 = byte(i + 1);
    const unsigned char b2 = byte(i + 2);
    const bool space = (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) || // U+1680
                       (b0 == 0xE2 && b1 == 0x80 &&
                        ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 ||
                         b2 == 0xAF)) ||                           // U+2000–U+200A, U+2028, U+2029, U+202F
                       (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) || // U+205F
                       (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) || // U+3000
                       (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF);   // U+FEFF
    return space ? 3 : 0;
}

qsizetype Utf8GuideBytes::contentStart() const {
    qsizetype at = 0;
    if (m_bytes.size() >= 3 && m_bytes.first(3) == QByteArrayView("\xEF\xBB\xBF", 3)) at = 3;
    while (at < m_bytes.size() && static_cast<unsigned char>(m_bytes[at]) <= 32)
        ++at;
    return at;
}

QString Utf8GuideBytes::head(qsizetype start, qsizetype units) const {
    // Each unit takes at most three bytes (a four-byte sequence gives two units), so a sequence cut at the
    // end of the slice only changes units past the ones wanted.
    const qsizetype take = std::min(m_bytes.size() - start, units * 3 + 4);
    return text::decodeUtf8Lenient(QByteArray::fromRawData(m_bytes.data() + start, take)).left(units);
}

} // namespace nimbral::xmltv
