// Operations of other concerns that the restore, the refresh and the details call. Each is a stand-in
// until its concern lands and keeps the contract its callers rely on.
#include "application/player_controller.h"

namespace nimbral {

// Stand-in until saved sources land.
std::optional<SavedSourceRecord> PlayerController::activeSourceRecord() const {
    if (!m_activeSourceId) return std::nullopt;
    for (const SavedSourceRecord &record : m_savedSourceRecords)
        if (record.sourceId() == *m_activeSourceId) return record;
    return std::nullopt;
}

// Stand-in until saved sources land: only the secrets already in memory.
QCoro::Task<std::optional<SavedSourceSecret>> PlayerController::getSourceSecretForEditing(QString sourceId) {
    if (const SavedSourceSecret *secret = m_secretsBySource.find(sourceId)) co_return *secret;
    co_return std::nullopt;
}

// Stand-in until saved sources land: changes nothing.
void PlayerController::_hydrateActiveDescriptorFromRecordAndSecret(const SavedSourceRecord &,
                                                                   const SavedSourceSecret &) {}

// Stand-in until imports land: runs nothing.
QCoro::Task<bool> PlayerController::_executeSourceDescriptor(ImportSourceDescriptor, bool, bool) {
    co_return false;
}

// Stand-in until user activity lands: keeps the working state.
QCoro::Task<> PlayerController::_loadAndActivateUserActivityForSource(QString) {
    co_return;
}

} // namespace nimbral
