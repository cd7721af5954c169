#include "application/player_controller.h"

namespace nimbral {

void PlayerController::_closeSelectedMovieInternal() {
    m_movieDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_selectedMovie.reset();
    m_selectedMovieDetails.reset();
    m_isLoadingMovieDetails = false;
    m_movieDetailsError.reset();
}

void PlayerController::_closeSelectedSeriesInternal() {
    m_seriesDetailsTracker.cancelCurrent();
    m_castPhotoTracker.cancelCurrent();
    m_selectedSeries.reset();
    m_selectedSeriesDetails.reset();
    m_isLoadingSeriesDetails = false;
    m_seriesDetailsError.reset();
    m_selectedSeasonIndex = 0;
}

} // namespace nimbral
