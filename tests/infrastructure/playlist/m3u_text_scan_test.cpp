#include "infrastructure/playlist/m3u_text_scan.h"

#include <QString>

#include <gtest/gtest.h>

using nimbral::m3u_scan::indexOfAscii;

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
