#pragma once

#include "core/time/instant.h"
#include "domain/models/playlist_source_type.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/xtream_account_info.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace nimbral {

// What the dashboard reads of the controller and its document at one recompute.
struct HomeDashboardInputs {
    QString playlistTitle;
    PlaylistSourceType sourceType = PlaylistSourceType::remoteUrl;
    Instant loadedAt;
    std::optional<SavedSourceRecord> activeRecord;
    std::vector<SavedSourceRecord> savedSources;
    std::optional<QString> activeSourceId;

    bool isBackgroundRefreshing = false;
    bool isPlaylistLoading = false;
    std::optional<QString> loadingMessage;
    bool isShowingCachedLibrary = false;
    // A refresh can be asked for: something to refresh and no foreground import running.
    bool canRetryRefresh = false;
    bool isCloudSyncing = false;
    QString languageNativeName;

    std::optional<QString> saveFailure; // why the user's changes could not be saved
    std::optional<QString> backgroundRefreshError;
    std::optional<QString> playlistErrorMessage;
    bool playlistErrorOfOtherSource = false; // another source's import failed, not the shown one's
    QStringList sectionErrors;               // in the document's order

    int64_t channelCount = 0;
    int64_t movieCount = 0;
    int64_t seriesCount = 0;
    int64_t liveCategoryCount = 0; // real categories only
    int64_t movieCategoryCount = 0;
    int64_t seriesCategoryCount = 0;
    int64_t favoriteChannelCount = 0;
    int64_t favoriteMovieCount = 0;
    int64_t favoriteSeriesCount = 0;
    int64_t recentChannelCount = 0;

    std::optional<XtreamAccountInfo> accountInfo;

    bool isBusy() const { return isBackgroundRefreshing || isPlaylistLoading; }
};

} // namespace nimbral
