#pragma once

#include <QString>
#include <optional>

namespace nimbral {

// Every text the global search dialog shows. The dialog speaks English and Arabic only: Arabic when the
// interface language is "ar", English for every other language.
struct GlobalSearchTexts {
    QString queryHint;
    QString clearTooltip;
    QString escapeBadge;
    QString activeServerPrefix;
    QString syncingFallback;
    QString syncServer;
    QString tabAll;
    QString tabLive;
    QString tabMovies;
    QString tabSeries;
    QString emptySyncing;
    QString emptyNoMatches;
    QString emptyExplore;
    QString emptySyncHint;
    QString footer;
    QString playMovieTooltip;
    QString liveBadge;
    QString movieBadge;
    QString seriesBadge;
    QString channelNumberPrefix;
    bool isArabic = false;

    static const GlobalSearchTexts &forLanguage(const QString &languageCode);

    // "Active Server: " + name, then " • " + host when there is a host.
    QString statusLine(const QString &serverName, const std::optional<QString> &hostLabel) const;
    // While busy: the controller's sync or loading message in English, a fixed text in Arabic.
    QString busyStatus(const std::optional<QString> &catalogSyncMessage,
                       const std::optional<QString> &playlistLoadingMessage) const;
};

} // namespace nimbral
