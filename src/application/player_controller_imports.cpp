#include "application/player_controller.h"

namespace nimbral {

std::shared_ptr<OperationToken> PlayerController::_beginImportOperation() {
    m_movieDetailsTracker.cancelCurrent();
    m_seriesDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_channelEpgTracker.cancelCurrent();
    m_catalogSyncTracker.cancelCurrent();
    m_isSyncingCatalogFromServer = false;
    m_catalogSyncMessage.reset();
    return m_importTracker.beginNext();
}

void PlayerController::_setPlaylistLoading(ImportPhase phase, QString message) {
    m_importPhase = phase;
    m_isPlaylistLoading = true;
    m_playlistLoadingMessage = std::move(message);
    m_playlistErrorTitle.reset();
    m_playlistErrorMessage.reset();
    emit changed();
}

void PlayerController::_setPlaylistError(QString title, QString message) {
    m_importPhase = ImportPhase::failed;
    m_isPlaylistLoading = false;
    m_playlistLoadingMessage.reset();
    m_playlistErrorTitle = std::move(title);
    m_playlistErrorMessage = std::move(message);
    emit changed();
}

} // namespace nimbral
