/*
 * Checks that raw playlist bytes become text by their byte order mark, both in one piece and
 * through a window that moves from line to line. The window test takes the lenient whole-text
 * decoding as its reference, so joined windows must reproduce it, replacement characters included.
 */
#include "infrastructure/playlist/playlist_text_decoder.h"

#include "core/text/text.h"
#include "support/qstring_print.h"

#include <QStringList>
#include <gtest/gtest.h>

using nimbral::PlaylistTextDecoder;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each view is turned into a QString of its own before the next call, so the list does not depend
// on what the decoder does with its buffer afterwards.
QStringList windowsOf(const QByteArray &utf8, qsizetype from, qsizetype windowBytes) {
    PlaylistTextDecoder decoder(utf8, from, windowBytes);
    QStringList windows;
    QStringView window;
    while (decoder.nextWindow(window))
        windows << window.toString();
    return windows;
}

} // namespace

TEST(PlaylistTextDecoder, DecodesByTheByteOrderMark) {
    struct Case {
        const char *label;
        QByteArray bytes;
        QString text;
        qsizetype utf8Start;
    };
    // utf8Start is the offset of the first text byte after a UTF-8 mark, and -1 marks UTF-16
    // input. The UTF-16 rows pass an explicit length because their bytes contain NUL, where a
    // plain literal would end.
    const Case cases[] = {
        {"plain UTF-8", "a\xC3\xA9", u"a\u00E9"_s, 0},
        {"UTF-8 mark dropped, a second one kept", "\xEF\xBB\xBF\xEF\xBB\xBFx", u"\uFEFFx"_s, 3},
        {"each bad byte replaced", "a\xFF\xE2\x82\n", u"a\uFFFD\uFFFD\uFFFD\n"_s, 0},
        {"UTF-16 LE, odd byte dropped",
         QByteArray("\xFF\xFE"
                    "A\0\x00\xD8",
                    6) +
             "Z",
         u"A"_s + QChar(0xD800), -1},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0B", 4), u"B"_s, -1},
        {"empty", "", u""_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PlaylistTextDecoder::decodeWhole(c.bytes), c.text);
        EXPECT_EQ(PlaylistTextDecoder::utf8Start(c.bytes), c.utf8Start);
    }
}

TEST(PlaylistTextDecoder, WindowsEndAfterLineFeedsAndJoinToTheWholeText) {
    // Characters of two, three and four bytes, bad bytes and a sequence cut by a line feed.
    const QByteArray utf8 = "#EXTM3U\n\xC3\xA9t\xC3\xA9\nlong line \xE2\x82\xAC\xF0\x9F\x93\xBA\n\xFF\xE2\x82\n\n"
                            "x\xC3";
    const QString whole = nimbral::text::decodeUtf8Lenient(utf8);
    // Sizes 1 and 2 are smaller than some single characters here, so a cut made strictly at the
    // limit would split them.
    for (const qsizetype windowBytes : {1, 2, 5, 9, 20, 1000}) {
        SCOPED_TRACE(windowBytes);
        const QStringList windows = windowsOf(utf8, 0, windowBytes);
        EXPECT_EQ(windows.join(QString()), whole);
        // The last window is left out because the text ends in "x\xC3", without a line feed.
        for (qsizetype i = 0; i + 1 < windows.size(); ++i)
            EXPECT_TRUE(windows[i].endsWith(u'\n')) << windows[i].toStdString();
    }
    // A window holds every whole line within reach, a longer line alone, and the rest once the end is in reach.
    EXPECT_EQ(windowsOf(utf8, 0, 20), QStringList({u"#EXTM3U\n\u00E9t\u00E9\n"_s, u"long line \u20AC\U0001F4FA\n"_s,
                                                   u"\uFFFD\uFFFD\uFFFD\n\nx\uFFFD"_s}));
    // The first line is 8 ASCII bytes, so byte offset 8 is also character offset 8 in the decoded
    // text.
    EXPECT_EQ(windowsOf(utf8, 8, 1000), QStringList({whole.sliced(8)}));
    EXPECT_TRUE(windowsOf(utf8, utf8.size(), 10).isEmpty());
}
