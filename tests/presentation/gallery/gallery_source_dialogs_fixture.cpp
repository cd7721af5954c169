/*
 * Builds the view models of the manage dialog and the guide mapping dialog over one shared
 * controller. They live in a static slot, not under the page owner, so their lifetime is ended by
 * hand. sourceDialogsPage() fills the slot, arranges the controller and hands QML plain pointers
 * to both view models. Those pointers hold until releaseSourceDialogsFixture() empties the slot or
 * the page is built again, so whatever shows them must be gone by then.
 */
#include "gallery_source_dialogs_fixture.h"

#include "presentation/dialogs/guide/epg_mapping_view_model.h"
#include "presentation/dialogs/sources/manage_sources_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"

namespace nimbral {
namespace {

// Members are destroyed in reverse order, so both view models go before the rig whose controller
// they were given. Keep the rig first.
struct SourceDialogsHolder {
    testing::ControllerRig rig;
    std::unique_ptr<ManageSourcesViewModel> manage;
    std::unique_ptr<EpgMappingViewModel> mapping;
};

// Returns the slot by reference so that callers can fill or reset it; it starts out empty.
std::unique_ptr<SourceDialogsHolder> &sourceDialogsHolderSlot() {
    static std::unique_ptr<SourceDialogsHolder> instance;
    return instance;
}

SavedSourceRecord galleryRecord(const QString &id, const QString &name, SavedSourceKind kind, const QString &origin,
                                bool remembered) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = name;
    fields.kind = kind;
    fields.sanitizedOriginSummary = origin;
    fields.rememberOnDevice = remembered;
    return SavedSourceRecord(fields);
}

} // namespace

// Resetting an empty slot does nothing, so this may run when the page was never built, or twice.
void releaseSourceDialogsFixture() {
    sourceDialogsHolderSlot().reset();
}

QVariantMap sourceDialogsPage(const AppLocalizations &, QObject &) {
    L10nBridge &l10n = *L10nBridge::provided();
    auto &holder = sourceDialogsHolderSlot();
    // Building the page again destroys the previous holder here, and with it the view models
    // returned earlier.
    holder = std::make_unique<SourceDialogsHolder>();
    testing::PlayerControllerPeer &controller = holder->rig.build();

    const QStringList names{u"Sports One HD"_qs, u"قناة الرياضة 1"_qs, u"World News"_qs,
                            u"Cartoon Club"_qs,  u"Nature TV"_qs,      u"Arena Sport 2"_qs};
    // Matched to names by index, so both lists need the same length; a shorter one would be read
    // past its end in the loop below.
    const QStringList ids{u"sports.one.uk"_qs,   u"riyadiya.ae"_qs,  u"world.news.us"_qs,
                          u"cartoon.club.fr"_qs, u"nature.tv.de"_qs, u"arena.sport2.rs"_qs};
    testing::DocumentBuilder document;
    document.sourceType(PlaylistSourceType::xtreamCodes)
        .xtreamAccountInfo(XtreamAccountInfo(u"Active"_qs, Instant::fromLocalFields(2030, 1, 31, 12), false, 1, 2,
                                             false, {}, std::nullopt));
    for (qsizetype i = 0; i < names.size(); ++i) {
        Channel::Fields channel;
        // Ids count from zero: the second name becomes "ch_1", with a stream path ending in
        // "ch_1.ts" and the guide id at ids[1].
        channel.id = u"ch_"_qs + QString::number(i);
        channel.name = names[i];
        channel.streamUrl = u"http://127.0.0.1:9/"_qs + channel.id + QStringLiteral(".ts");
        channel.tvgId = ids[i];
        document.channelItem(std::make_shared<const Channel>(channel));
    }
    controller.m_playlist = document.build();
    controller.m_savedSourceRecords = {
        galleryRecord(u"src_home"_qs, u"Home IPTV"_qs, SavedSourceKind::xtream, u"provider.example:8080"_qs, true),
        galleryRecord(u"src_cloud_family"_qs, u"Family Playlist"_qs, SavedSourceKind::m3uUrl,
                      u"lists.example/family.m3u"_qs, false)};
    controller.m_activeSourceId = u"src_home"_qs;
    controller.m_isShowingCachedLibrary = true;
    controller.m_isBackgroundRefreshing = true;
    // Points the second channel at the guide id of the third, so the manual mapping visibly
    // differs from the channel's own tvgId.
    controller.m_manualEpgMappings.insertOrAssign(u"ch_1"_qs, u"world.news.us"_qs);

    holder->manage = std::make_unique<ManageSourcesViewModel>(controller, ManageSourcesDialogInputs{}, nullptr, l10n);
    // Index 1 must stay the channel with id "ch_1", the one mapped above; reordering the names or
    // the loop would open the dialog on an unmapped channel.
    holder->mapping =
        std::make_unique<EpgMappingViewModel>(controller, controller.m_playlist->channels()[1], nullptr, l10n);
    return {{"manage", QVariant::fromValue(holder->manage.get())},
            {"mapping", QVariant::fromValue(holder->mapping.get())}};
}

} // namespace nimbral
