/*
 * Holds the two value types that separate reading the controller from presenting it: a snapshot of
 * inputs, and the finished state that QML reads. compute() maps the first to the second, and the
 * equality operator lets the owner skip a notification when nothing shown has changed. A new
 * displayed value needs a member, a Q_PROPERTY naming it and an assignment in compute().
 */
#pragma once

#include "domain/models/channel.h"
#include "domain/models/companion_device_state.h"
#include "domain/models/content_section.h"
#include "domain/models/playlist_document.h"
#include "domain/models/saved_source_record.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>
#include <optional>
#include <vector>

namespace nimbral {

class PlayerController;

// What the top bar reads of the controller at a recompute.
struct TopBarInputs {
    // Null stands for no playlist; compute() then leaves the tabs, the home label and the status
    // at their defaults.
    PlaylistDocumentPtr playlist;
    bool isShowingCachedLibrary = false;
    bool isBackgroundRefreshing = false;
    // Colours the status dot by itself, but changes the status text only together with
    // isShowingCachedLibrary.
    bool hasBackgroundRefreshError = false;
    bool isPlaylistLoading = false;
    // Either a descriptor or an id is enough. Without one the refresh button is disabled and its
    // tooltip names no shortcut.
    bool hasActiveDescriptorOrId = false;
    ContentSection selectedSection = ContentSection::liveTv;
    // While true, no tab is selected and the now-playing chip is hidden.
    bool isDedicatedPlaybackOpen = false;
    // Null when there is no active channel, which also hides the now-playing chip.
    ChannelPtr playingChannel;
    bool isParentalControlActive = false;
    bool isParentalSessionUnlocked = false;
    QString deviceId;
    bool isCompanionSyncing = false;
    // Matters only without a playlist, where it decides between the source actions and the
    // fresh-installation buttons.
    bool hasSavedSources = false;
    bool hasActiveRecord = false;
    // Used only to name the language in the picker's tooltip; the texts themselves follow the
    // localizations passed to compute().
    QLocale uiLocale = QLocale(QLocale::English);

    // Reads the controller at the moment of the call; later changes need a new snapshot.
    static TopBarInputs of(const PlayerController &controller);
};

// Everything the bar shows: which groups and controls exist, their texts, icons, colours and enabled
// states. Tabs are maps of section, label, count (empty on the guide), glyph and selected.
struct TopBarState {
    // A gadget has no signals, so its properties are CONSTANT and an update reaches QML as a whole
    // new value through the owner's own notification.
    Q_GADGET
    QML_VALUE_TYPE(topBarState)
    Q_PROPERTY(QString productName MEMBER productName CONSTANT)
    Q_PROPERTY(bool hasPlaylist MEMBER hasPlaylist CONSTANT)
    Q_PROPERTY(bool freshInstallation MEMBER freshInstallation CONSTANT)
    Q_PROPERTY(QVariantList tabs MEMBER tabs CONSTANT)
    Q_PROPERTY(QString homeLabel MEMBER homeLabel CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(QColor statusBorder MEMBER statusBorder CONSTANT)
    Q_PROPERTY(QColor statusDot MEMBER statusDot CONSTANT)
    Q_PROPERTY(bool canRename MEMBER canRename CONSTANT)
    Q_PROPERTY(bool companionSyncing MEMBER companionSyncing CONSTANT)
    Q_PROPERTY(QString companionReloadLabel MEMBER companionReloadLabel CONSTANT)
    Q_PROPERTY(QString companionReloadTooltip MEMBER companionReloadTooltip CONSTANT)
    Q_PROPERTY(QString accountDeviceLabel MEMBER accountDeviceLabel CONSTANT)
    Q_PROPERTY(QString accountDeviceTooltip MEMBER accountDeviceTooltip CONSTANT)
    Q_PROPERTY(bool showNowPlaying MEMBER showNowPlaying CONSTANT)
    Q_PROPERTY(QString nowPlayingName MEMBER nowPlayingName CONSTANT)
    Q_PROPERTY(QString playerLabel MEMBER playerLabel CONSTANT)
    Q_PROPERTY(QString stopTooltip MEMBER stopTooltip CONSTANT)
    Q_PROPERTY(bool showSearch MEMBER showSearch CONSTANT)
    Q_PROPERTY(QString searchTooltip MEMBER searchTooltip CONSTANT)
    Q_PROPERTY(bool showParental MEMBER showParental CONSTANT)
    Q_PROPERTY(int parentalGlyph MEMBER parentalGlyph CONSTANT)
    Q_PROPERTY(QColor parentalColor MEMBER parentalColor CONSTANT)
    Q_PROPERTY(QString parentalTooltip MEMBER parentalTooltip CONSTANT)
    Q_PROPERTY(bool showRefresh MEMBER showRefresh CONSTANT)
    Q_PROPERTY(bool refreshEnabled MEMBER refreshEnabled CONSTANT)
    Q_PROPERTY(bool refreshBusy MEMBER refreshBusy CONSTANT)
    Q_PROPERTY(QString refreshTooltip MEMBER refreshTooltip CONSTANT)
    Q_PROPERTY(bool showSourcesMenu MEMBER showSourcesMenu CONSTANT)
    Q_PROPERTY(QString sourcesLabel MEMBER sourcesLabel CONSTANT)
    Q_PROPERTY(QString sourcesTooltip MEMBER sourcesTooltip CONSTANT)
    Q_PROPERTY(QString languageTooltip MEMBER languageTooltip CONSTANT)
    Q_PROPERTY(QString settingsTooltip MEMBER settingsTooltip CONSTANT)
    Q_PROPERTY(bool showFreshActions MEMBER showFreshActions CONSTANT)
    Q_PROPERTY(QString addXtreamLabel MEMBER addXtreamLabel CONSTANT)
    Q_PROPERTY(QString addM3uLabel MEMBER addM3uLabel CONSTANT)
    Q_PROPERTY(QString directStreamTooltip MEMBER directStreamTooltip CONSTANT)

public:
    QString productName;
    bool hasPlaylist = false;
    // True only when there is neither a playlist nor a saved source, so it is never true together
    // with hasPlaylist.
    bool freshInstallation = false;
    QVariantList tabs;
    QString homeLabel;
    QString statusText;
    // An invalid colour without a playlist, as is statusDot; both have a meaning only while
    // hasPlaylist is true.
    QColor statusBorder;
    QColor statusDot;
    bool canRename = false;
    bool companionSyncing = false;
    QString companionReloadLabel;
    QString companionReloadTooltip;
    QString accountDeviceLabel;
    QString accountDeviceTooltip;
    bool showNowPlaying = false;
    // Empty unless showNowPlaying is true.
    QString nowPlayingName;
    QString playerLabel;
    QString stopTooltip;
    bool showSearch = false;
    QString searchTooltip;
    bool showParental = false;
    // The number of a GlyphItem::Glyph, like the glyph entry of a tab; set even while showParental
    // is false.
    int parentalGlyph = 0;
    QColor parentalColor;
    QString parentalTooltip;
    bool showRefresh = false;
    // Never true together with refreshBusy. Both are false when nothing is running and there is no
    // active source.
    bool refreshEnabled = false;
    bool refreshBusy = false;
    QString refreshTooltip;
    bool showSourcesMenu = false;
    QString sourcesLabel;
    QString sourcesTooltip;
    QString languageTooltip;
    QString settingsTooltip;
    bool showFreshActions = false;
    QString addXtreamLabel;
    QString addM3uLabel;
    QString directStreamTooltip;

    // Compares every member, so one added later takes part by itself, and a value that differs at
    // each recompute would cause a notification each time.
    bool operator==(const TopBarState &) const = default;

    static TopBarState compute(const TopBarInputs &in, const AppLocalizations &l10n);
};

} // namespace nimbral
