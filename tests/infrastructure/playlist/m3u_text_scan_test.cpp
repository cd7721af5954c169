#include "infrastructure/playlist/m3u_text_scan.h"

#include <QString>

#include <gtest/gtest.h>

using nimbral::m3u_scan::holdsControlUnit;
using nimbral::m3u_scan::indexOfAscii;
using nimbral::m3u_scan::withoutControlUnits;

TEST(M3uTextScan, IndexOfAsciiAgreesWithIndexOf) {
    // Units that hold the searched byte in their low or high half must not count as hits.
    const char16_t *texts[] = {
        u"a,b,c",
        u"\u012C,",
        u"\u2C00\u2C2C,",
        u",",
        u"",
        u"no comma here",
        u"\u012C\u012C\u012C",
        u"x\u2C00",
        u"\u002C\u2C2C\u012C\u002C",
    };
    for (const char16_t *raw : texts) {
        // Short spans and long ones take different paths; each text is tried alone and padded past both.
        const QString padding(40, QChar(0x2C2C));
        const QString variants[] = {QString::fromUtf16(raw), padding + QString::fromUtf16(raw),
                                    QString::fromUtf16(raw) + padding + QString::fromUtf16(raw)};
        for (const QString &variant : variants) {
            const QStringView text(variant);
            for (qsizetype from = 0; from <= text.size() + 1; ++from) {
                SCOPED_TRACE(QString(text.toString() + QStringLiteral(" from ") + QString::number(from)).toStdString());
                EXPECT_EQ(indexOfAscii(text, u',', from), from > text.size() ? -1 : text.indexOf(u',', from));
            }
        }
    }
    // A view into the middle of a text counts from its own start.
    const QString whole = QStringLiteral("x\u012C,y,");
    EXPECT_EQ(indexOfAscii(QStringView(whole).sliced(1), u','), 1);
    EXPECT_EQ(indexOfAscii(QStringView(), u','), -1);
}

TEST(M3uTextScan, FindsAndDropsC0ControlsButTabAndCarriageReturn) {
    struct Case {
        char16_t unit;
        bool control;
    };
    const Case cases[] = {
        {0x00, true},    {0x01, true},    {0x08, true},    {0x09, false},   {0x0A, true},    {0x0B, true},
        {0x0D, false},   {0x1B, true},    {0x1F, true},    {0x20, false},   {0x7F, false},   {0x85, false},
        {0xFFFD, false}, {0x8000, false}, {0xFF00, false}, {0x0100, false}, {0x1F00, false},
    };
    for (const Case &c : cases) {
        // The unit alone and among plain units at every position of a span that takes eight units at a time.
        for (qsizetype length : {1, 7, 8, 9, 17, 40}) {
            for (qsizetype at = 0; at < length; ++at) {
                QString line(length, u'x');
                line[at] = QChar(c.unit);
                SCOPED_TRACE(::testing::Message()
                             << std::hex << int(c.unit) << std::dec << " at " << at << " of " << length);
                EXPECT_EQ(holdsControlUnit(line), c.control);
                QString readable = line;
                if (c.control) readable.remove(at, 1);
                EXPECT_EQ(withoutControlUnits(line), readable);
            }
        }
    }
    EXPECT_FALSE(holdsControlUnit(QStringView()));
    // A view counts only its own units.
    const QString whole = QChar(0x01) + QStringLiteral("abcdefghijk") + QChar(0x02);
    EXPECT_FALSE(holdsControlUnit(QStringView(whole).sliced(1, 11)));
    EXPECT_EQ(withoutControlUnits(QStringView(whole).sliced(1, 11)), u"abcdefghijk");
    EXPECT_EQ(withoutControlUnits(QStringLiteral("\x1B[1mNews\x07 HD\t") + QChar(0) + QChar(0xFFFD)),
              QStringLiteral("[1mNews HD\t") + QChar(0xFFFD));
}
