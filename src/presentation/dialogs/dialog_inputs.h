/*
 * Declares, dialog by dialog, the starting values and callbacks an opener hands over. A request
 * carries one of these structs in a `std::any`, so it can be taken out only under its exact type.
 * Callbacks that return a task report an outcome to wait for; those returning void report nothing
 * back. A callback left unset is an empty `std::function`, which throws when called.
 */
#pragma once

#include "application/import_options.h"
#include "domain/models/channel.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "domain/models/xtream_credentials.h"
#include "domain/playback/media_track_info.h"
#include "infrastructure/xtream/xtream_connect_result.h"
#include "presentation/dialogs/source_dialog_prefill.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The values and callbacks the home screen builds each dialog from. The dialogs read the controller for
// everything else.
namespace nimbral {

// The error texts and the fallback offer are functions and not values, so they can be asked again
// after a failed submit. An empty optional means there is no text.
struct PlaylistImportDialogInputs {
    ImportPrefill prefill;
    std::function<QCoro::Task<bool>(QString path, FileImportOptions options)> submitFile;
    std::function<QCoro::Task<bool>(QString address, UrlImportOptions options)> submitUrl;
    std::function<void()> cancel;
    std::function<void()> openXtreamLogin;
    std::function<std::optional<QString>()> errorTitle;
    std::function<std::optional<QString>()> errorMessage;
    std::function<bool()> offersPlainM3uFallback;
};

// `connect` returns a full result where the other submit callbacks here return only a bool.
struct XtreamLoginDialogInputs {
    XtreamLoginPrefill prefill;
    std::function<QCoro::Task<XtreamConnectResult>(XtreamCredentials credentials, XtreamConnectOptions options)>
        connect;
    std::function<void()> cancel;
};

struct RenamePlaylistDialogInputs {
    QString initialName;
    std::function<QCoro::Task<bool>(QString name)> submit;
};

// The callbacks receive their own copy of the record, so it stays valid when the list of sources
// changes.
struct ManageSourcesDialogInputs {
    std::function<void(SavedSourceRecord)> rename;
    std::function<void(SavedSourceRecord)> edit;
    std::function<void()> addXtreamAccount;
    std::function<void()> addM3uPlaylist;
    // Asks before a removal; only exactly true removes.
    std::function<QCoro::Task<bool>(SavedSourceRecord)> confirmRemove;
};

struct EpgChannelMappingDialogInputs {
    ChannelPtr channel;
};

// Carries no values, but as a type of its own it still tells the dialogs apart inside the
// `std::any`.
struct XmltvConfigDialogInputs {};

struct AccountDeviceDialogInputs {
    QString initialIntent;
};

// The settings pages in sidebar order.
enum class SettingsSection { sourcesAccounts, playback, audioSubtitles, appearance, about, advanced };

// An opener that names no section starts on the first page of the sidebar.
struct PlaybackSettingsDialogInputs {
    SettingsSection initialSection = SettingsSection::sourcesAccounts;
    std::function<void()> onAddXtreamAccount;
    std::function<void()> onImportPlaylist;
    std::function<void()> onOpenDirectStream;
    std::function<void(SavedSourceRecord)> onRenamePlaylist;
    std::function<void(SavedSourceRecord)> onEditSource;
    std::function<void()> onToggleFullscreen;
};

struct LanguagePickerDialogInputs {
    bool openedFromHomeScreen = true;
};

// A movie has two ways out, its details or immediate playback; a channel and a series have one
// each.
struct GlobalSearchDialogInputs {
    std::function<void(ChannelPtr)> onLiveChannel;
    std::function<void(VodItemPtr)> onMovieDetails;
    std::function<void(VodItemPtr)> onPlayMovie;
    std::function<void(SeriesItemPtr)> onSeries;
};

// An absent `customTitle` is distinct from an empty one.
struct DirectStreamDialogInputs {
    std::function<void(QString address, std::optional<QString> customTitle, QString group)> open;
};

enum class TrackSelectorIcon { audioTrack, subtitles };

// `selectedTrack` is a copy and not an index into `tracks`, and is empty when no track is
// selected.
struct TrackSelectorDialogInputs {
    QString title;
    QString subtitle;
    TrackSelectorIcon icon = TrackSelectorIcon::audioTrack;
    QList<MediaTrackInfo> tracks;
    std::optional<MediaTrackInfo> selectedTrack;
    std::function<void(MediaTrackInfo)> onSelected;
};

// In index order.
enum class ParentalPinDialogMode { unlock, setup, change, verifyToDisable };

// `targetName` is optional and can be left out in whichever mode.
struct ParentalPinDialogInputs {
    ParentalPinDialogMode mode = ParentalPinDialogMode::unlock;
    std::optional<QString> targetName;
};

} // namespace nimbral
