/*
 * Builds the view models behind the settings window's pages and the PIN dialog, each over a
 * controller put into a fixed state. A page function creates a SettingsFixture under the page
 * owner, builds its rig, writes the state the page should show straight into the controller, and
 * then creates the view model with the fixture as its parent. The result goes to QML in a map, as
 * "window" for the settings pages and "pin" for the dialog. The message table passed in stays
 * unused, because the texts come from the provided L10nBridge, which must exist before a page is
 * built.
 */
#include "gallery_settings_fixtures.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/parental/parental_pin_view_model.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/playback_fixtures.h"

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// Holds the controller the window reads; the window is its child and goes first.
class SettingsFixture : public QObject {
public:
    explicit SettingsFixture(QObject &owner) : QObject(&owner) {}
    ControllerRig rig;
};

// Names each value through Fields, so the positional arguments are matched to their meaning in one
// place. Passing false for remember yields a session-only source.
SavedSourceRecord record(const QString &id, const QString &name, SavedSourceKind kind, const QString &origin,
                         bool remember) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = name;
    fields.kind = kind;
    fields.sanitizedOriginSummary = origin;
    fields.rememberOnDevice = remember;
    return SavedSourceRecord(fields);
}

// Takes the controller and the timers from the fixture's rig, so rig.build() has to run before
// this call. The bridge pointer is dereferenced without a check, so one must already be provided.
// The section only picks the page the window opens on; the rest of the inputs keep their defaults.
QVariant windowOn(SettingsFixture &fixture, SettingsSection section) {
    PlaybackSettingsDialogInputs inputs;
    inputs.initialSection = section;
    auto *window = new SettingsWindowViewModel(fixture.rig.controller(), std::move(inputs), {}, {},
                                               *L10nBridge::provided(), *fixture.rig.timers, &fixture);
    return QVariant::fromValue(window);
}

} // namespace

// Three source kinds appear together, and only the Kids record is not remembered, so the page
// shows a session-only entry beside remembered ones.
QVariantMap settingsSourcesPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    PlayerControllerPeer &controller = fixture->rig.build();
    controller.m_savedSourceRecords = {
        record(QStringLiteral("src_home"), QStringLiteral("Home IPTV"), SavedSourceKind::xtream,
               QStringLiteral("HTTP \u2022 provider.example:8080"), true),
        record(QStringLiteral("src_kids"), QStringLiteral("Kids"), SavedSourceKind::m3uUrl,
               QStringLiteral("HTTPS \u2022 lists.example"), false),
        record(QStringLiteral("src_file"), QStringLiteral("Local list"), SavedSourceKind::m3uFile,
               QStringLiteral("Local / Custom Source"), true),
    };
    // Has to equal the sourceId of one of the records above, since the id is the only link between
    // the active source and its entry in the list.
    controller.m_activeSourceId = QStringLiteral("src_home");
    // Gives the active source uneven totals: three channels in two groups, two movies in one group
    // and one series. A mix-up between the kinds would therefore show up as a wrong number.
    controller.m_playlist = testing::DocumentBuilder()
                                .channel("c1", "News")
                                .channel("c2", "News")
                                .channel("c3", "Sport")
                                .movie("m1", "Drama")
                                .movie("m2", "Drama")
                                .series("s1", "Kids")
                                .build();
    return {{"window", windowOn(*fixture, SettingsSection::sourcesAccounts)}};
}

QVariantMap settingsPlaybackPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    PlayerControllerPeer &controller = fixture->rig.build();
    testing::arrangeParental(controller, {});
    // Assigned after arrangeParental(), so nothing that call sets up can replace these two locks.
    // A key joins the content kind and the group in lower case, as in "live:news".
    controller.m_lockedCategoryKeys = {QStringLiteral("live:news"), QStringLiteral("movies:drama")};
    PlaybackPreferences::Changes changes;
    changes.savedPipLeft = 40;
    changes.savedPipTop = 40;
    changes.savedPipWidth = 480;
    changes.savedPipHeight = 270;
    // copyWith() starts from the controller's current preferences and changes just the fields set
    // in changes, so everything else on the page stays at the rig's values.
    controller.m_playbackPreferences = controller.playbackPreferences().copyWith(changes);
    // No channel is playing, yet the snapshot still carries a volume. The fraction is useful: 84.6
    // reads 85 when rounded but 84 when cut off.
    controller.m_currentSnapshot = testing::snapshotOf(nullptr, PlaybackStatus::idle, {.volume = 84.6});
    controller.setDiagnosticsEnabled(true);
    return {{"window", windowOn(*fixture, SettingsSection::playback)}};
}

QVariantMap settingsAudioPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    PlayerControllerPeer &controller = fixture->rig.build();
    PlaybackPreferences::Changes changes;
    // The preference carries a region while the English track below says plain "en", so the two
    // codes are related but not equal strings.
    changes.preferredAudioLanguage = QStringLiteral("en-us");
    changes.subtitleFontSize = 25;
    controller.m_playbackPreferences = controller.playbackPreferences().copyWith(changes);
    const MediaTrackInfo english(QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("en"),
                                 QStringLiteral("aac"), 2);
    // Leaves out the codec and channel count that the English track has, so the page meets both a
    // fully described track and a sparse one.
    const MediaTrackInfo french(QStringLiteral("2"), QStringLiteral("Français"), QStringLiteral("fr"));
    // The selected track is the same value that stands in the list, so the selection matches an
    // entry. The subtitle list holds just the "off" choice, the state of a stream without
    // subtitles.
    controller.m_currentSnapshot =
        testing::snapshotOf(testing::liveChannel(QStringLiteral("c1"), QStringLiteral("News")), PlaybackStatus::playing,
                            {.audioTracks = QList<MediaTrackInfo>{english, french},
                             .selectedAudioTrack = english,
                             .subtitleTracks = QList<MediaTrackInfo>{MediaTrackInfo::subtitlesOff()}});
    return {{"window", windowOn(*fixture, SettingsSection::audioSubtitles)}};
}

QVariantMap settingsAppearancePage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    PlayerControllerPeer &controller = fixture->rig.build();
    PlaybackPreferences::Changes changes;
    changes.posterSize = CatalogPosterSize::large;
    // The whole preferences value is replaced before the two calls below, so nothing they may
    // change in it is overwritten.
    controller.m_playbackPreferences = controller.playbackPreferences().copyWith(changes);
    // This flips the current mode instead of setting it, so the page shows theater mode on only
    // while a freshly built controller starts with it off. A second call would undo it.
    controller.toggleTheaterMode();
    controller.setMovieSortOrder(CatalogSortOrder::ratingDesc);
    return {{"window", windowOn(*fixture, SettingsSection::appearance)}};
}

QVariantMap settingsAboutPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    // The returned controller is not needed here, but the build is: windowOn() reads the
    // controller from the rig.
    fixture->rig.build();
    return {{"window", windowOn(*fixture, SettingsSection::about)}};
}

// Drives the dialog as a user would, filling both fields and then submitting, so the mismatch
// shown comes from the view model's own handling. The entries differ in the last digit only, 1234
// against 1235, and both must be set before submit().
QVariantMap parentalPinSetupPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new SettingsFixture(pageOwner);
    PlayerControllerPeer &controller = fixture->rig.build();
    ParentalPinDialogInputs inputs;
    inputs.mode = ParentalPinDialogMode::setup;
    auto *pin = new ParentalPinViewModel(controller, inputs, {}, *L10nBridge::provided(), fixture);
    pin->setField(ParentalPinViewModel::NewField, QStringLiteral("1234"));
    pin->setField(ParentalPinViewModel::ConfirmField, QStringLiteral("1235"));
    pin->submit();
    return {{"pin", QVariant::fromValue(pin)}};
}

} // namespace nimbral
