/*
 * Builds the JSON fragments for harness reports from the controller, the companion state and a
 * snapshot the caller supplies. Nothing here waits or writes a file. An absent value is written as
 * null, while a group that was not asked for or not read leaves its keys out, so a reader of the
 * report can tell the two apart.
 */
#include "harness/companion_report_parts.h"

#include "application/player_controller.h"
#include "harness/json_output.h"

namespace nimbral {

namespace {

// An empty list gives an empty array, not null.
json::Json textList(const std::vector<QString> &texts) {
    json::Json list = json::Json::array();
    for (const QString &text : texts)
        list.push_back(json::fromText(text));
    return list;
}

json::Json savedSourceRecordSummary(const SavedSourceRecord &record) {
    json::Json summary = json::Json::object();
    summary["sourceId"] = json::fromText(record.sourceId());
    summary["playlistName"] = json::fromText(record.playlistName());
    summary["kind"] = json::fromText(kSavedSourceKindTable.name(record.kind()));
    summary["wasAutoDetectedXtream"] = record.wasAutoDetectedXtream();
    return summary;
}

} // namespace

void appendSourceSummary(json::Json &report, const PlayerController &controller, SavedSourcesForm form, bool withCounts,
                         const SourceSnapshot &snapshot) {
    const std::vector<SavedSourceRecord> sources = controller.savedSources();
    report["savedSourcesCount"] = sources.size();
    json::Json saved = json::Json::array();
    // The form holds for the whole list: records gives objects, the other value plain id strings.
    for (const SavedSourceRecord &record : sources)
        saved.push_back(form == SavedSourcesForm::records ? savedSourceRecordSummary(record)
                                                          : json::fromText(record.sourceId()));
    report["savedSources"] = std::move(saved);
    report["activeSourceId"] = jsonOrNull(controller.activeSourceId());
    const PlaylistDocumentPtr &playlist = controller.playlist();
    // The pointer is tested before the title is read; without a playlist both keys are still
    // written, as false and null.
    report["playlistLoaded"] = playlist != nullptr;
    report["playlistTitle"] = playlist ? json::fromText(playlist->title()) : json::Json(nullptr);
    // These keys are missing, not zero, when counts are not wanted.
    if (withCounts) {
        report["totalChannels"] = controller.totalChannelCount();
        report["totalMovies"] = controller.totalMovieCount();
        report["totalSeries"] = controller.totalSeriesCount();
    }
    // The controller is read during this call, whereas the snapshot was filled before it by the
    // caller, so the two parts of the summary can describe different moments.
    report["persistedCloudSourceIds"] = textList(snapshot.persistedCloudSourceIds.keys());
    if (snapshot.diskIndex) {
        report["diskIndexSourcesCount"] = snapshot.diskIndex->sources.size();
        report["diskIndexSelectedSourceId"] = jsonOrNull(snapshot.diskIndex->selectedSourceId);
    }
}

json::Json companionSummary(const CompanionDeviceState &state) {
    json::Json summary = json::Json::object();
    summary["deviceId"] = json::fromText(state.deviceId());
    summary["portalBaseUrl"] = json::fromText(state.portalBaseUrl());
    summary["isLinkedToAccount"] = state.isLinkedToAccount();
    summary["ownerEmailMasked"] = jsonOrNull(state.ownerEmailMasked());
    summary["syncedCloudPlaylistCount"] = state.syncedCloudPlaylistCount();
    summary["lastSyncMessage"] = jsonOrNull(state.lastSyncMessage());
    summary["lastSyncError"] = jsonOrNull(state.lastSyncError());
    return summary;
}

json::Json pairingSessionSummary(const PlayerController &controller) {
    const std::optional<CompanionPairingSession> &session = controller.pairingSession();
    // nullptr converts to a JSON null, so the caller can store the result under a key without a
    // check of its own.
    if (!session) return nullptr;
    json::Json summary = json::Json::object();
    summary["sessionId"] = json::fromText(session->sessionId());
    summary["intent"] = json::fromText(session->intent());
    summary["pairingCode"] = json::fromText(session->pairingCode());
    summary["matchingConfirmationCode"] = json::fromText(session->matchingConfirmationCode());
    summary["qrTargetUrl"] = json::fromText(session->qrTargetUrl());
    summary["expiresAt"] = json::fromText(session->expiresAt().toIso());
    return summary;
}

} // namespace nimbral
