#pragma once

#include "core/json/json.h"
#include "domain/models/ordered_map.h"
#include "infrastructure/storage/persisted_vault_index.h"

#include <QString>

namespace nimbral {

class CompanionDeviceState;
class PlayerController;
class SourceVaultStorage;

// How a source summary lists the saved sources: objects with their name, kind and auto-detection, or ids.
enum class SavedSourcesForm { records, ids };

// What the controller and the vault hold about the sources at one moment.
struct SourceSnapshot {
    OrderedSet<QString> persistedCloudSourceIds{};
    // Read only for the summaries that report it.
    std::optional<PersistedVaultIndex> diskIndex{};
};

// Adds the source summary's keys to `report` in their order: the saved sources, the active one, the loaded
// playlist, the catalogue counts when `withCounts`, the persisted cloud ids and, when read, the disk index.
// Absent values are null.
void appendSourceSummary(json::Json &report, const PlayerController &controller, SavedSourcesForm form, bool withCounts,
                         const SourceSnapshot &snapshot);

// The companion link as the sync report shows it.
json::Json companionSummary(const CompanionDeviceState &state);

// The controller's pairing session, or null.
json::Json pairingSessionSummary(const PlayerController &controller);

} // namespace nimbral
