#pragma once

#include "core/text/text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Shared pieces of the libFuzzer targets: turning the raw input into text, cutting it into the several
// texts a reader takes, and stopping loudly when an invariant breaks, so that libFuzzer keeps the input.
namespace nimbral::fuzz {

// A broken invariant is a finding like a crash: print it and abort, which libFuzzer records with the input.
[[noreturn]] inline void failInvariant(const char *condition, const char *file, int line, const QString &detail) {
    std::fprintf(stderr, "\n==fuzz== invariant broken at %s:%d: %s\n", file, line, condition);
    if (!detail.isEmpty()) std::fprintf(stderr, "==fuzz== %s\n", text::toUtf8(detail).constData());
    std::fflush(stderr);
    std::abort();
}

#define NIMBRAL_FUZZ_CHECK(condition, detail)                                                                          \
    do {                                                                                                               \
        if (!(condition)) ::nimbral::fuzz::failInvariant(#condition, __FILE__, __LINE__, (detail));                    \
    } while (false)

// The bytes as they arrive; no copy.
inline QByteArray bytesOf(const uint8_t *data, std::size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The input as text. After the little-endian byte-order mark FF FE the bytes are UTF-16 code units taken
// as they are (an odd last byte dropped), which is how unpaired surrogates reach the readers; any other
// input is decoded as lenient UTF-8, like every body the program downloads.
inline QString textOf(const uint8_t *data, std::size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString units;
        units.reserve(static_cast<qsizetype>((size - 2) / 2));
        for (std::size_t i = 2; i + 1 < size; i += 2)
            units.append(QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8))));
        return units;
    }
    return text::decodeUtf8Lenient(bytesOf(data, size));
}

// A line holding only "%%" separates the texts of a multi-part input. Always `count` parts: missing ones
// are empty and the last one keeps any further separators.
inline QStringList sectionsOf(const QString &text, qsizetype count) {
    static const QString separator = QStringLiteral("\n%%\n");
    QStringList parts;
    qsizetype from = 0;
    while (parts.size() + 1 < count) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) break;
        parts << text.mid(from, at - from);
        from = at + separator.size();
    }
    parts << text.mid(from);
    while (parts.size() < count)
        parts << QString();
    return parts;
}

// Local-time rules take part in several readers: one zone with daylight-saving changes for every run.
inline void useFixedTimeZone() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

} // namespace nimbral::fuzz
