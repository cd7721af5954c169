/*
 * Holds the dialog's two fixed sets of texts and composes its status texts from them. forLanguage
 * hands out one of two sets that live until the program ends, so callers may keep its address and
 * compare addresses to notice a change of language. statusLine and busyStatus work on whichever
 * set they are called on.
 */
#include "presentation/dialogs/search/global_search_texts.h"

#include "core/text/bidi_isolate.h"
namespace nimbral {
namespace {

// The initialisers have to follow the order of the fields in the struct, and a field left out
// would silently be an empty text. The prefixes end in a space because names and numbers are meant
// to follow them directly.
GlobalSearchTexts english() {
    return GlobalSearchTexts{
        .queryHint = QStringLiteral("Search directly across active server (Live TV, Movies, Series)..."),
        .clearTooltip = QStringLiteral("Clear search"),
        .escapeBadge = QStringLiteral("ESC"),
        .activeServerPrefix = QStringLiteral("Active Server: "),
        .syncingFallback = QStringLiteral("Syncing with server..."),
        .syncServer = QStringLiteral("Sync Server"),
        .tabAll = QStringLiteral("All"),
        .tabLive = QStringLiteral("Live TV"),
        .tabMovies = QStringLiteral("Movies"),
        .tabSeries = QStringLiteral("Series"),
        .emptySyncing = QStringLiteral("Syncing channels, movies, and series directly from active server..."),
        .emptyNoMatches = QStringLiteral("No matching channels, movies, or series found on active server"),
        .emptyExplore = QStringLiteral("Type a channel, movie, or series name to search active server"),
        .emptySyncHint =
            QStringLiteral("Click \"Sync Server\" above to fetch the latest catalog from your active server."),
        .footer = QStringLiteral("Use ↑↓ arrows to navigate, Enter to open • Ctrl+K for Global Server Search"),
        .playMovieTooltip = QStringLiteral("Play Movie Now"),
        .liveBadge = QStringLiteral("LIVE"),
        .movieBadge = QStringLiteral("MOVIE"),
        .seriesBadge = QStringLiteral("SERIES"),
        .channelNumberPrefix = QStringLiteral("CH "),
        .isArabic = false,
    };
}

// Sets every field itself, with no fallback to the English set, so a new field needs a text here
// as well. The key names ESC, Enter and Ctrl+K stay in Latin letters.
GlobalSearchTexts arabic() {
    return GlobalSearchTexts{
        .queryHint = QStringLiteral("ابحث مباشرة في الخادم النشط (البث المباشر، الأفلام، المسلسلات)..."),
        .clearTooltip = QStringLiteral("مسح البحث"),
        .escapeBadge = QStringLiteral("ESC"),
        .activeServerPrefix = QStringLiteral("الخادم النشط: "),
        .syncingFallback = QStringLiteral("جارٍ جلب الأقسام من الخادم..."),
        .syncServer = QStringLiteral("مزامنة الخادم"),
        .tabAll = QStringLiteral("الكل"),
        .tabLive = QStringLiteral("البث المباشر"),
        .tabMovies = QStringLiteral("الأفلام"),
        .tabSeries = QStringLiteral("المسلسلات"),
        .emptySyncing = QStringLiteral("جارٍ مزامنة القنوات والأفلام والمسلسلات مباشرة من الخادم النشط..."),
        .emptyNoMatches = QStringLiteral("لا توجد قنوات أو أفلام أو مسلسلات مطابقة على الخادم النشط"),
        .emptyExplore = QStringLiteral("اكتب اسم قناة أو فيلم أو مسلسل للبحث في الخادم النشط"),
        .emptySyncHint = QStringLiteral("انقر على \"مزامنة الخادم\" في الأعلى لجلب أحدث كتالوج من الخادم النشط."),
        .footer = QStringLiteral("استخدم الأسهم ↑↓ للتنقل و Enter للفتح • Ctrl+K للبحث الشامل في الخادم"),
        .playMovieTooltip = QStringLiteral("شغّل الفيلم الآن"),
        .liveBadge = QStringLiteral("مباشر"),
        .movieBadge = QStringLiteral("فيلم"),
        .seriesBadge = QStringLiteral("مسلسل"),
        .channelNumberPrefix = QStringLiteral("قناة "),
        .isArabic = true,
    };
}

} // namespace

const GlobalSearchTexts &GlobalSearchTexts::forLanguage(const QString &languageCode) {
    // Built at the first call, which C++ makes safe from several threads, and never changed
    // afterwards.
    static const GlobalSearchTexts englishTexts = english();
    static const GlobalSearchTexts arabicTexts = arabic();
    // Only the bare code matches: "ar-EG" would give English, so callers pass the language without
    // a region.
    return languageCode == u"ar" ? arabicTexts : englishTexts;
}

// Name and host are isolated one by one, so that a right-to-left name in an English line, or a
// Latin host in an Arabic one, does not reorder the text around it. For "Home" and "main" the line
// reads "Active Server: Home • main".
QString GlobalSearchTexts::statusLine(const QString &serverName, const std::optional<QString> &hostLabel) const {
    QString line = activeServerPrefix + text::isolateBidi(serverName);
    // An empty host counts as none; otherwise the line would end in a bare bullet.
    if (hostLabel && !hostLabel->isEmpty()) line += QStringLiteral(" • ") + text::isolateBidi(*hostLabel);
    return line;
}

// The sync message wins over the loading message when both are set, and an empty message counts as
// missing. The Arabic set ignores both, even when they are filled.
QString GlobalSearchTexts::busyStatus(const std::optional<QString> &catalogSyncMessage,
                                      const std::optional<QString> &playlistLoadingMessage) const {
    if (isArabic) return syncingFallback;
    if (catalogSyncMessage && !catalogSyncMessage->isEmpty()) return *catalogSyncMessage;
    if (playlistLoadingMessage && !playlistLoadingMessage->isEmpty()) return *playlistLoadingMessage;
    return syncingFallback;
}

} // namespace nimbral
