#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace nimbral {

// Finds the stretches of a text that read as one value once percent-decoded, whichever characters the
// writer chose to escape: raw characters, "%" escapes with either case of hex digits and "+" (read as a
// "+" or as a space) may mix freely. Values and texts are compared as UTF-8 bytes, so a lone surrogate
// stands for U+FFFD on both sides. A "%" followed by two hex digits is always read as an escape here; a
// value holding such a sequence verbatim needs a plain search as well.
class EncodedValueMatcher {
public:
    explicit EncodedValueMatcher(QStringView value);

    // The end of the stretch that starts at `from` and reads as the value, or -1.
    qsizetype stretchEndAt(QStringView text, qsizetype from) const;

    // Every such stretch replaced by `mask`, left to right without overlaps. Linear in the text for a
    // value of fixed length.
    QString maskAll(const QString &text, QStringView mask) const;

private:
    QByteArray m_bytes;
};

} // namespace nimbral
