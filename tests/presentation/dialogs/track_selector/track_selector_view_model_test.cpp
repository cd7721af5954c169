/*
 * Tests the track selector's view model without any QML: its texts, the roles of its rows and its
 * two callbacks. Each test opens one or more view models through a fixture that records chosen
 * tracks and counts closes. Rows are read through the model's data method. The cases centre on
 * which row counts as selected, how stream titles and language codes become labels, and that a
 * dialog finishes only once.
 */
#include "presentation/dialogs/track_selector/track_selector_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/english_localizations.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::english;

MediaTrackInfo off() {
    return MediaTrackInfo::subtitlesOff();
}

// The language comes before the title here, the other way round from the MediaTrackInfo
// constructor. An empty title is passed on as no title.
MediaTrackInfo track(const QString &id, std::optional<QString> language, const QString &title = {}) {
    return MediaTrackInfo(id, title.isEmpty() ? std::nullopt : std::optional<QString>(title), std::move(language));
}

// The callbacks capture this object, so it has to outlive the view models it opens. Its records
// run on across all of them.
struct Fixture {
    std::vector<MediaTrackInfo> chosen;
    int closes = 0;

    std::unique_ptr<TrackSelectorViewModel> open(QList<MediaTrackInfo> tracks, std::optional<MediaTrackInfo> selected,
                                                 const AppLocalizations &l10n = english()) {
        TrackSelectorRequest request{QStringLiteral("Select Subtitle / Caption Track"),
                                     QStringLiteral("Choose a subtitle track or disable captions."),
                                     0,
                                     std::move(tracks),
                                     std::move(selected),
                                     [this](const MediaTrackInfo &t) { chosen.push_back(t); }};
        return std::make_unique<TrackSelectorViewModel>(
            std::move(request), [this] { ++closes; }, l10n);
    }
};

QVariant role(TrackSelectorViewModel &vm, int row, TrackRowsModel::Role r) {
    return vm.rows()->data(vm.rows()->index(row), r);
}

TEST(TrackSelectorViewModelTest, AnEmptyListShowsOnlyTheEmptyText) {
    Fixture f;
    auto vm = f.open({}, std::nullopt);
    EXPECT_TRUE(vm->empty());
    EXPECT_EQ(vm->emptyText(), u"No selectable tracks reported by the current stream.");
    EXPECT_EQ(vm->closeTooltip(), u"Close");
    EXPECT_EQ(vm->title(), u"Select Subtitle / Caption Track");
}

TEST(TrackSelectorViewModelTest, SelectionLabelsAndBadges) {
    Fixture f;
    // The off entry and a real track share the id "no": the flag tells them apart.
    const QList<MediaTrackInfo> tracks{off(),
                                       track(QStringLiteral("no"), QStringLiteral(" en "), QStringLiteral("Norsk")),
                                       track(QStringLiteral("3"), QStringLiteral("und"))};
    // Without a selection no row is marked, not even the off entry.
    auto none = f.open(tracks, std::nullopt);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(role(*none, row, TrackRowsModel::SelectedRole).toBool()) << row;

    // The selected track has no title and a trimmed language, while the listed one has "Norsk" and
    // " en ". It still matches, so the comparison does not need every field to be equal.
    auto vm = f.open(tracks, track(QStringLiteral("no"), QStringLiteral("en")));
    EXPECT_FALSE(role(*vm, 0, TrackRowsModel::SelectedRole).toBool());
    EXPECT_TRUE(role(*vm, 1, TrackRowsModel::SelectedRole).toBool());
    EXPECT_EQ(role(*vm, 0, TrackRowsModel::LabelRole).toString(), u"Disabled (Off)");
    EXPECT_EQ(role(*vm, 0, TrackRowsModel::BadgeRole).toString(), u"");
    // The badge trims and capitalises the code, " en " becoming "EN". The code "und" is still
    // shown as a badge, but its lower-case form must not turn up in the label.
    EXPECT_EQ(role(*vm, 1, TrackRowsModel::BadgeRole).toString(), u"EN");
    EXPECT_EQ(role(*vm, 2, TrackRowsModel::BadgeRole).toString(), u"UND");
    EXPECT_FALSE(role(*vm, 2, TrackRowsModel::LabelRole).toString().contains(u"und"));
    // The stream's own title is isolated, so an override in it cannot carry the language after it along.
    EXPECT_EQ(role(*vm, 1, TrackRowsModel::LabelRole).toString(), u"\u2068Norsk\u2069 • EN");
    auto overridden =
        f.open({track(QStringLiteral("4"), QStringLiteral("ar"), QStringLiteral("\u202Eyratnemmoc"))}, std::nullopt);
    // The title opens a right-to-left override (U+202E) and never ends it. The label adds the
    // closing U+202C before the isolate ends, so the bullet and "AR" keep their own direction.
    EXPECT_EQ(role(*overridden, 0, TrackRowsModel::LabelRole).toString(), u"\u2068\u202Eyratnemmoc\u202C\u2069 • AR");

    auto offSelected = f.open(tracks, off());
    EXPECT_TRUE(role(*offSelected, 0, TrackRowsModel::SelectedRole).toBool());
    EXPECT_FALSE(role(*offSelected, 1, TrackRowsModel::SelectedRole).toBool());
}

TEST(TrackSelectorViewModelTest, AChoiceReportsItsTrackThenClosesAndCloseAloneReportsNothing) {
    Fixture f;
    auto vm = f.open({off(), track(QStringLiteral("2"), QStringLiteral("de"))}, off());
    vm->choose(0);
    ASSERT_EQ(f.chosen.size(), 1u);
    // Off is reported as a track of its own with the disabled flag set.
    EXPECT_TRUE(f.chosen.front().isDisabled());
    EXPECT_EQ(f.closes, 1);
    vm->choose(1); // closed: nothing more
    EXPECT_EQ(f.chosen.size(), 1u);

    // The same fixture is used again, so counting goes on from one choice and one close.
    auto other = f.open({track(QStringLiteral("2"), QStringLiteral("de"))}, std::nullopt);
    // The list has a single row, so index 5 matches no track and nothing is reported. Together
    // with the two close calls it adds just one close, which makes two in total.
    other->choose(5);
    other->close();
    other->close();
    EXPECT_EQ(f.chosen.size(), 1u);
    EXPECT_EQ(f.closes, 2);
}

} // namespace
} // namespace nimbral
