// Names and titles from outside put into one string with the player's own words: every composition point
// isolates them, and the text layout then keeps the player's words in their order whatever the piece holds.
#include "domain/models/epg_test_support.h"
#include "presentation/dialogs/search/global_search_texts.h"
#include "presentation/dialogs/settings/advanced_page_state.h"
#include "presentation/dialogs/sources/remove_source_confirmation.h"
#include "presentation/english_localizations.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/banners/banners_state.h"
#include "presentation/widgets/guide/guide_details_state.h"
#include "presentation/widgets/stage/stage_status_state.h"
#include "presentation/widgets/stage/transport_bar_state.h"
#include "presentation/widgets/top_bar/top_bar_state.h"
#include "presentation/widgets/top_bar/upper_band_texts.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"
#include "support/utf16_units.h"

#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace nimbral {
namespace {

using epg_test::utc;
using testing::english;
using testing::units;

// Isolates (FSI, LRI) are ended by PDI, while embeddings and overrides (RLE, RLO) are ended by
// PDF. The expected strings below depend on using the right closer for each opener.
constexpr char16_t FSI = 0x2068, PDI = 0x2069, LRI = 0x2066, RLE = 0x202B, PDF = 0x202C, RLO = 0x202E, RLM = 0x200F;

// The piece in Greek letters, which no sentence of the player holds, so its letters can be told apart.
const QString kPiece = QStringLiteral("βιδι");

// The hostile forms of the piece: the override, and controls left open or closed that were never opened.
struct Hostile {
    const char *name;
    QString piece;
    // Includes the outer isolate as well as the closers added for whatever the piece left open.
    QString shown; // the piece as the player must hold it
};
// Closers go inside the outer isolate, innermost first: RLO and the letters become FSI, RLO,
// letters, PDF, PDI. An open LRI needs a PDI of its own, so that form ends in two. A PDI with no
// opener is dropped, because it would end the outer isolate early. A line break becomes a space,
// since a new paragraph ends every isolate and override.
const Hostile kHostile[] = {
    {"right-to-left override", QChar(RLO) + kPiece, units({FSI, RLO}) + kPiece + units({PDF, PDI})},
    {"lone left-to-right isolate", QStringLiteral("βι") + QChar(LRI) + QStringLiteral("δι"),
     units({FSI}) + QStringLiteral("βι") + QChar(LRI) + QStringLiteral("δι") + units({PDI, PDI})},
    {"a pop of an isolate never opened, then an override",
     QStringLiteral("βι") + units({PDI, RLO}) + QStringLiteral("δι"),
     units({FSI}) + QStringLiteral("βι") + QChar(RLO) + QStringLiteral("δι") + units({PDF, PDI})},
    {"an embedding left open", QChar(RLE) + kPiece, units({FSI, RLE}) + kPiece + units({PDF, PDI})},
    {"a line break, then an override", QStringLiteral("βι\n") + QChar(RLO) + QStringLiteral("δι"),
     units({FSI}) + QStringLiteral("βι ") + QChar(RLO) + QStringLiteral("δι") + units({PDF, PDI})},
};

// Only the name and the group vary, as these are the parts that come from outside in the points
// below.
ChannelPtr channel(const QString &name, const QString &group) {
    Channel::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.name = name;
    fields.group = group;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/c1.ts");
    return std::make_shared<const Channel>(std::move(fields));
}

PlaybackSnapshot liveSnapshot(PlaybackStatus status, ChannelPtr active) {
    PlaybackSnapshot::Fields fields;
    fields.status = status;
    fields.activeChannel = std::move(active);
    fields.isLiveStream = true;
    return PlaybackSnapshot(std::move(fields));
}

SavedSourceRecord source(const QString &name, const QString &origin) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = QStringLiteral("src_a");
    fields.playlistName = name;
    fields.sanitizedOriginSummary = origin;
    return SavedSourceRecord(std::move(fields));
}

// One composition point: the string it builds around a piece from outside, and that string with "{}" where the
// piece stands.
struct Point {
    // Names the point in failure traces.
    const char *name;
    std::function<QString(const QString &piece)> compose;
    const char *expected;
};

// A place that puts an outside text into a sentence gets a row here, and both tests then cover it.
// Where a sentence holds a second outside text, such as "Shape" or "HTTP", the expected string
// spells out that text's own isolate.
const std::vector<Point> &points() {
    static const std::vector<Point> all = {
        {"stage title",
         [](const QString &piece) {
             return computeStageStatus(liveSnapshot(PlaybackStatus::playing, channel(piece, QStringLiteral("Shape"))),
                                       {}, english())
                 .bannerTitle;
         },
         "{}  •  \u2068Shape\u2069"},
        {"stage connecting text",
         [](const QString &piece) {
             return computeStageStatus(liveSnapshot(PlaybackStatus::opening, channel(piece, QString())), {}, english())
                 .connectingText;
         },
         "Connecting to {}..."},
        {"NOW strip",
         [](const QString &piece) {
             // The programme runs from 02:30 to 03:00 UTC, and the expected text shows the same
             // hours only because both tests set the time zone to UTC0 first.
             StageInputs stage;
             stage.snapshot = liveSnapshot(PlaybackStatus::playing, channel(QStringLiteral("News"), QString()));
             stage.nowProgram =
                 epg_test::programme(QStringLiteral("p"), utc(2026, 1, 5, 2, 30), utc(2026, 1, 5, 3), piece);
             return computeTransportBar({stage, true, 1400, 1}, english()).nowText;
         },
         "{}  (02:30 – 03:00)"},
        {"top bar status chip",
         [](const QString &piece) {
             TopBarInputs in;
             in.playlist = testing::DocumentBuilder().title(piece).build();
             return TopBarState::compute(in, english()).statusText;
         },
         "{} • Ready"},
        {"restoring title", [](const QString &piece) { return UpperBandTexts::restoringTitle(english(), piece); },
         "Restoring {}..."},
        {"import error banner",
         [](const QString &piece) {
             // Two outside texts meet in this banner. The source name is the piece under test, and
             // the error message must keep its separate isolate next to it.
             BannersInputs in;
             in.errorMessage = QStringLiteral("HTTP 503");
             in.errorSourceName = piece;
             return BannersState::compute(in, english()).importErrorText;
         },
         "Import Error ({}): \u2068HTTP 503\u2069"},
        {"search status row",
         [](const QString &piece) {
             return GlobalSearchTexts::forLanguage(QStringLiteral("en")).statusLine(piece, QStringLiteral("HTTP"));
         },
         "Active Server: {} • \u2068HTTP\u2069"},
        {"guide channel header",
         [](const QString &piece) {
             GuideBuildValues values;
             values.guideChannel = channel(QStringLiteral("News"), piece);
             return computeGuideDetailsState(values, true, english()).channelLine;
         },
         "{}  •  Loading schedule..."},
        {"remove source question",
         [](const QString &piece) {
             // Only the first line, the question itself, is compared. A line break that survived
             // in the piece would cut the question short here, so the hostile form with a break
             // also proves that it was replaced.
             return RemoveSourceConfirmation(source(piece, QStringLiteral("HTTP")), {}).message().section(u'\n', 0, 0);
         },
         "Remove \"{}\" (\u2068HTTP\u2069) from this PC?"},
        {"external player sentence",
         [](const QString &piece) {
             AdvancedPageInputs in;
             in.activeChannel = channel(piece, QString());
             // Keeps the text up to the first full stop, so a piece for this point must not
             // contain one.
             return computeAdvancedPage(in, english()).externalPlayerText.section(u'.', 0, 0);
         },
         "Playing now: {}"},
    };
    return all;
}

// The letters of the text in the order they are drawn, left to right, leaving out spaces and the piece's own
// letters.
QString drawnOrderOfTheRest(const QString &text, Qt::LayoutDirection direction) {
    // The application's own font is used, so the positions come from the kind of layout the
    // interface draws.
    Theme theme;
    QTextLayout layout(text, theme.font(static_cast<int>(TextRole::BodyMedium), 1));
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on one line. Only one line is created, and positions from
    // several lines could not be put into a single left-to-right order.
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<std::pair<qreal, QChar>> drawn;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Direction controls and the piece's letters differ between the plain and hostile
        // versions. Leaving them out, along with spaces, leaves the same characters to compare in
        // both.
        if (ch.isSpace() || ch.category() == QChar::Other_Format || kPiece.contains(ch)) continue;
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        // Some characters may get no glyph. They have no position to sort by, and calling front()
        // on an empty list would be invalid.
        if (runs.isEmpty() || runs.front().positions().isEmpty()) continue;
        drawn.emplace_back(runs.front().positions().front().x(), ch);
    }
    // Sorting by horizontal position turns the order in memory into the order seen on screen.
    // Being stable, it keeps characters at the same position in their text order, so the result is
    // repeatable.
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString order;
    for (const auto &[x, ch] : drawn)
        order += ch;
    return order;
}

TEST(BidiIsolationTest, EveryCompositionPointIsolatesThePieceAndBalancesIt) {
    testing::ScopedTimeZone zone("UTC0");
    for (const Point &point : points()) {
        SCOPED_TRACE(point.name);
        const QString expected = QString::fromUtf8(point.expected);
        // Even a harmless piece must be isolated. The expected text is copied first because
        // replace() changes the string it is called on, and the original is needed again for each
        // hostile form.
        EXPECT_EQ(point.compose(kPiece),
                  QString(expected).replace(QStringLiteral("{}"), units({FSI}) + kPiece + QChar(PDI)));
        for (const Hostile &hostile : kHostile) {
            SCOPED_TRACE(hostile.name);
            EXPECT_EQ(point.compose(hostile.piece), QString(expected).replace(QStringLiteral("{}"), hostile.shown));
        }
    }
}

TEST(BidiIsolationTest, ThePlayersOwnWordsKeepTheirDrawnOrderWhateverThePieceHolds) {
    testing::ScopedTimeZone zone("UTC0");
    // As AppText shows a value: with a right-to-left mark in front in an Arabic interface.
    const std::pair<const char *, Qt::LayoutDirection> directions[] = {{"left to right", Qt::LeftToRight},
                                                                       {"right to left", Qt::RightToLeft}};
    for (const Point &point : points()) {
        SCOPED_TRACE(point.name);
        for (const auto &[directionName, direction] : directions) {
            SCOPED_TRACE(directionName);
            const QString mark = direction == Qt::RightToLeft ? QString(RLM) : QString();
            // The baseline is the same sentence with the harmless piece, laid out in the same
            // direction, so no drawn order has to be written down by hand.
            const QString plain = drawnOrderOfTheRest(mark + point.compose(kPiece), direction);
            // If the layout gave no glyphs at all, every later comparison would be between two
            // empty strings and would pass without proving anything.
            ASSERT_FALSE(plain.isEmpty());
            for (const Hostile &hostile : kHostile) {
                SCOPED_TRACE(hostile.name);
                // An override that leaked out of its isolate would reverse the words after it, so
                // the "Ready" behind a playlist title would be drawn as "ydaeR" and differ from
                // the baseline.
                EXPECT_EQ(drawnOrderOfTheRest(mark + point.compose(hostile.piece), direction), plain);
            }
        }
    }
}

} // namespace
} // namespace nimbral
