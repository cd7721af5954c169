#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

// Two views of a guide's text with one interface, so the XMLTV scanner runs unchanged on UTF-16 text or on
// the undecoded UTF-8 bytes. Every character the scanner looks for is ASCII, and in UTF-8 an ASCII byte is
// always that character (the lenient decoder turns a broken sequence before it into U+FFFD and still reads
// the ASCII byte), so positions of delimiters agree; only the extracted pieces are decoded.
namespace nimbral::xmltv {

class Utf16GuideText {
public:
    explicit Utf16GuideText(QStringView text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    // The unit at i; only compared with ASCII characters.
    char16_t at(qsizetype i) const { return m_text[i].unicode(); }
    // First occurrence of `needle` lying wholly inside [from, to), or -1.
    qsizetype find(QLatin1StringView needle, qsizetype from, qsizetype to) const;
    qsizetype findChar(char ascii, qsizetype from, qsizetype to) const;
    bool rangesEqual(qsizetype begin1, qsizetype end1, qsizetype begin2, qsizetype end2) const;
    // [begin, end) as text; `end` is the position of an ASCII delimiter or the end of the text.
    QString decode(qsizetype begin, qsizetype end) const { return m_text.sliced(begin, end - begin).toString(); }
    // Length of an ECMAScript \s character at i (0 when there is none).
    qsizetype regexSpaceLengthAt(qsizetype i, qsizetype to) const;
    // After one leading U+FEFF and every following unit of code 32 or less.
    qsizetype contentStart() const;
    // At most `units` code units from `start`.
    QString head(qsizetype start, qsizetype units) const { return m_text.sliced(start).left(units).toString(); }

private:
    QStringView m_text;
};

class Utf8GuideBytes {
public:
    explicit Utf8GuideBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    // The byte at i; a byte of a multi-byte sequence is above 127 and so never equals an ASCII character.
    char16_t at(qsizetype i) const { return static_cast<unsigned char>(m_bytes[i]); }
    qsizetype find(QLatin1StringView needle, qsizetype from, qsizetype to) const;
    qsizetype findChar(char ascii, qsizetype from, qsizetype to) const;
    bool rangesEqual(qsizetype begin1, qsizetype end1, qsizetype begin2, qsizetype end2) const;
    // Decoded as the whole text would decode there; `end` must hold an ASCII byte or be the end of the text.
    QString decode(qsizetype begin, qsizetype end) const;
    qsizetype regexSpaceLengthAt(qsizetype i, qsizetype to) const;
    qsizetype contentStart() const;
    // The first `units` code units of the text decoded from `start`.
    QString head(qsizetype start, qsizetype units) const;

private:
    QByteArrayView m_bytes;
};

} // namespace nimbral::xmltv
