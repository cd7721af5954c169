#include "presentation/nimbral_qml_fixture.h"
#include "presentation/text_ink.h"
#include "presentation/widgets/top_bar/top_bar_state.h"

#include <QLocale>
#include <QQuickItem>
#include <ostream>
#include <vector>

namespace nimbral {
namespace {

// The playlist names of a trial: a Latin one with a forged log line in it, too long for any row, and an
// Arabic one.
const QString kLatinName = QStringLiteral("Evil Name [2026-01-01] [INFO] forged");
const QString kArabicName = QStringLiteral("أخبار الصباح");

// Where a place's name starts in a right-to-left UI: at the UI's start edge, inside a left-to-right island,
// or in the middle.
enum class Start { UiStart, Left, Centre };

struct Place {
    const char *label;
    // A delegate as the list, grid or dialog shows it, its stranger's text bound to the root's `name`.
    const char *qml;
    Start start;
    // How many of its texts show the name alone.
    int texts;
    // Whether they are too narrow for the Latin name.
    bool cut;
    // The view state that carries the name, for a place that reads it from one.
    QVariant (*state)(const QString &name) = nullptr;
};

QVariant chipState(const QString &name) {
    TopBarState state;
    state.nowPlayingName = name;
    state.playerLabel = QStringLiteral("Player");
    return QVariant::fromValue(state);
}

void PrintTo(const Place &place, std::ostream *out) {
    *out << place.label;
}

// Every mirrored place sits as under the main window, which mirrors the whole UI in a right-to-left language.
const Place kPlaces[] = {
    {"channel row", R"(
ChannelRow {
    width: 340
    height: 72
    index: 0
    channelId: "c1"
    numberText: "0001"
    name: root.name
    secondLine: root.name
    secondLineIsNow: false
    nowLabel: ""
    isPlaying: false
    isFavorite: false
    logoSource: ""
    monogram: "EN"
    guideToolTip: ""
    favoriteToolTip: ""
    rowBackground: "transparent"
    rowBorder: "transparent"
    numberColor: "grey"
    nameWeight: 400
    guideGlyphColor: "grey"
})",
     Start::UiStart, 2, true},
    {"category tile", R"(
CategoryTile {
    width: 240
    height: 40
    index: 0
    categoryId: "g1"
    displayName: root.name
    toolTip: ""
    countText: "12"
    isSelected: false
    glyph: GlyphItem.Folder
    glyphColor: "grey"
    lockBadgeShown: false
    lockBadgeGlyph: GlyphItem.LockClosed
    lockBadgeColor: "grey"
    lockToggleShown: false
    lockToggleGlyph: GlyphItem.LockClosed
    lockToggleColor: "grey"
})",
     Start::UiStart, 1, true},
    // The guide's grid reads left to right in every language.
    {"guide row and programme cell", R"(
Item {
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    width: 560
    height: 74
    GuideRow {
        width: 560
        height: 74
        columnWidth: 220
        index: 0
        channelId: "c1"
        numberText: "0001"
        name: root.name
        groupTitle: root.name
        isPlaying: false
        isSelected: false
        badge: ""
        hasMapping: false
        watchToolTip: ""
        cells: [{ programId: "p1", programIndex: 0, x: 0, width: 200, title: root.name, timeRange: "10:00 - 11:00",
                  airing: false, nowBadge: "", progress: 0, chosen: false, ended: false }]
        placeholder: ""
        isLoading: false
    }
})",
     Start::Left, 3, true},
    {"guide mapping channel", R"(
GuideChannelRow {
    width: 300
    height: 44
    channelId: "c1"
    displayName: root.name
    selected: false
})",
     Start::UiStart, 1, true},
    {"settings source card", R"(
SourceCard {
    width: 420
    sourceId: "s1"
    name: root.name
    kindLabel: "M3U"
    kindGlyph: GlyphItem.Playlist
    origin: "http://127.0.0.1/list.m3u"
    countsLine: ""
    isActive: false
    isBusy: false
    sessionOnly: false
})",
     Start::UiStart, 1, true},
    {"poster placeholder", R"(
PosterArtwork {
    width: 120
    height: 180
    monogram: "EN"
    title: root.name
})",
     Start::Centre, 1, true},
    {"now playing chip", R"(
NowPlayingChip {
    barState: root.state
})",
     Start::UiStart, 1, true, chipState},
};

class StrangerNamesQmlTest : public testing::NimbralQmlFixture, public ::testing::WithParamInterface<Place> {
protected:
    static void collect(QQuickItem *from, const QString &value, std::vector<QQuickItem *> &found) {
        if (from->inherits("QQuickText") && from->property("value").toString() == value) found.push_back(from);
        for (QQuickItem *child : from->childItems())
            collect(child, value, found);
    }
};

// A name runs in its own direction: no mark turns a Latin name in Arabic into a right-to-left line cut at its
// start, and an Arabic name in English does not move to the right edge. Both start where the UI's texts start.
TEST_P(StrangerNamesQmlTest, ANameIsCutAtItsOwnEndAndStartsAtTheUisStartEdge) {
    const Place &place = GetParam();
    QVariantMap initial;
    if (place.state) initial.insert(QStringLiteral("state"), place.state(QString()));
    QQuickItem *root = load(QByteArray(R"(import QtQuick
import Nimbral
Item {
    id: root
    property string name
    property var state
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
)") + place.qml + "\n}\n",
                            QSize(600, 320), initial);
    ASSERT_TRUE(root);

    struct Case {
        QLocale::Language language;
        const QString &name;
    };
    for (const Case &c : {Case{QLocale::Arabic, kLatinName}, Case{QLocale::Arabic, kArabicName},
                          Case{QLocale::English, kArabicName}, Case{QLocale::English, kLatinName}}) {
        const bool rightToLeftUi = c.language == QLocale::Arabic;
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString() + " UI, name " + c.name.toStdString());
        services().l10n().setLocale(QLocale(c.language));
        root->setProperty("name", c.name);
        if (place.state) root->setProperty("state", place.state(c.name));
        ASSERT_TRUE(waitForFrame());

        std::vector<QQuickItem *> texts;
        collect(root, c.name, texts);
        ASSERT_EQ(int(texts.size()), place.texts);
        const int start = place.start == Start::Centre                     ? Qt::AlignHCenter
                          : place.start == Start::UiStart && rightToLeftUi ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
        for (QQuickItem *text : texts) {
            EXPECT_EQ(text->property("text").toString(), c.name) << "a direction mark before the name";
            EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), start);
            if (c.name == kLatinName) {
                ASSERT_EQ(text->property("truncated").toBool(), place.cut);
                if (place.cut) {
                    EXPECT_EQ(testing::ellipsisSide(text), testing::EllipsisSide::Right);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, StrangerNamesQmlTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place> &info) {
                             QString name = QString::fromLatin1(info.param.label);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

} // namespace
} // namespace nimbral
