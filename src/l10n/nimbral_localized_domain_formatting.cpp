/*
 * Turns domain values into the texts the interface shows, taking them from the localization table,
 * from the fixed texts below, or from names that stay the same in every language. Enum overloads
 * switch on the value, while text overloads lower the text and search it for keywords, where the
 * order of the tests decides between overlapping ones. In several places English keeps the
 * received name or the domain label instead of the table's text. Unrecognised input ends in a
 * default text or comes back as it was.
 */
#include "l10n/nimbral_localized_domain_formatting.h"

#include "core/text/text.h"
#include "l10n/translated_texts.h"

#include <QLocale>

namespace nimbral {

namespace {

// The columns are positional and must follow the member order of TranslatedTexts: fr, es, de, tr,
// it, nl, pt, ar. Two swapped texts would still compile and show in the wrong language.
constexpr TranslatedTexts kM3uUrlTexts{u"URL M3U", u"URL M3U", u"M3U-URL", u"M3U URL",
                                       u"URL M3U", u"M3U-URL", u"URL M3U", u"رابط M3U"};
constexpr TranslatedTexts kM3uFileTexts{u"Fichier M3U local",  u"Archivo M3U local", u"Lokale M3U-Datei",
                                        u"Yerel M3U Dosyası",  u"File M3U locale",   u"Lokaal M3U-bestand",
                                        u"Ficheiro M3U local", u"ملف M3U محلي"};
constexpr TranslatedTexts kEpgUnmappedTexts{u"Non associé",   u"Sin vincular",   u"Nicht zugeordnet",    u"Eşleşmedi",
                                            u"Non associato", u"Niet gekoppeld", u"Sem correspondência", u"غير مطابق"};
constexpr TranslatedTexts kEpgManualTexts{u"Manuel",  u"Manual",    u"Manuell", u"Manuel",
                                          u"Manuale", u"Handmatig", u"Manual",  u"يدوي"};

bool isEnglish(const AppLocalizations &l10n) {
    return l10n.localeName() == u"en";
}

// The language's fixed text, or the English one for English and any language without a column.
QString fixedText(const AppLocalizations &l10n, const TranslatedTexts &texts, const QString &english) {
    return texts.forLanguage(l10n.localeName()).value_or(english);
}

} // namespace

QString localizeSavedSourceKind(const AppLocalizations &l10n, SavedSourceKind kind) {
    switch (kind) {
    case SavedSourceKind::xtream: return QStringLiteral("Xtream Codes");
    case SavedSourceKind::m3uUrl: return fixedText(l10n, kM3uUrlTexts, label(SavedSourceKind::m3uUrl));
    case SavedSourceKind::m3uFile: return fixedText(l10n, kM3uFileTexts, label(SavedSourceKind::m3uFile));
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new kind is not handled above.
    return QStringLiteral("Xtream Codes");
}

QString localizeSavedSourceKind(const AppLocalizations &l10n, QStringView textForm) {
    const QString lowered = text::toLower(textForm);
    // Tested before "m3u" because a text such as "Local M3U file" holds both keywords and would
    // otherwise read as an address.
    if (lowered.contains(u"file") || lowered.contains(u"local"))
        return localizeSavedSourceKind(l10n, SavedSourceKind::m3uFile);
    if (lowered.contains(u"m3u")) return localizeSavedSourceKind(l10n, SavedSourceKind::m3uUrl);
    return localizeSavedSourceKind(l10n, SavedSourceKind::xtream);
}

QString localizeCategoryName(const AppLocalizations &l10n, const QString &id, const QString &name) {
    const QString n = text::toLower(text::trim(name));
    // The id alone is enough to match, and the name then picks the text: "__all__" named "All
    // Movies" gives the movies text, while "__all__" with a name that holds neither "movie" nor
    // "series" gives the channels text.
    if (id == u"__all__" || n == u"all channels" || n == u"all movies" || n == u"all series") {
        if (n.contains(u"movie")) return l10n.categoryAllMovies();
        if (n.contains(u"series")) return l10n.categoryAllSeries();
        return l10n.categoryAllChannels();
    }
    if (id == u"__favorites__" || n == u"favorites") return l10n.categoryFavorites();
    // English returns the name as received, so "Recent" and "Recently watched" stay distinct
    // there; other languages show one text for both.
    if (id == u"__recent__" || n == u"recent" || n == u"recently watched")
        return isEnglish(l10n) ? name : l10n.categoryRecentlyWatched();
    // The id is compared with its exact case, the name after trimming and lower-casing.
    if (id == u"Unclassified (Fallback)" || n == u"unclassified" || n == u"uncategorized")
        return isEnglish(l10n) ? name : l10n.categoryUncategorized();
    return name;
}

QString localizePlaybackStatus(const AppLocalizations &l10n, PlaybackStatus status) {
    switch (status) {
    // Eight states share five texts plus the idle one: retrying shows as connecting, and completed
    // as idle.
    case PlaybackStatus::opening:
    case PlaybackStatus::retrying: return l10n.stageStatusConnecting();
    case PlaybackStatus::buffering: return l10n.stageStatusBuffering();
    case PlaybackStatus::playing: return l10n.stageStatusPlaying();
    case PlaybackStatus::paused: return l10n.stageStatusPaused();
    case PlaybackStatus::error: return l10n.stageStatusError();
    case PlaybackStatus::idle:
    case PlaybackStatus::completed: return l10n.stageStatusIdle();
    }
    return l10n.stageStatusIdle();
}

QString localizePlaybackStatus(const AppLocalizations &l10n, QStringView textForm) {
    const QString lowered = text::toLower(textForm);
    // The first keyword found wins, so a text with both "play" and "buffer" reads as playing.
    // Stems cover several word forms: "paus" matches "pause" and "paused".
    if (lowered.contains(u"play")) return l10n.stageStatusPlaying();
    if (lowered.contains(u"paus")) return l10n.stageStatusPaused();
    if (lowered.contains(u"buffer")) return l10n.stageStatusBuffering();
    if (lowered.contains(u"open") || lowered.contains(u"retry") || lowered.contains(u"connect"))
        return l10n.stageStatusConnecting();
    if (lowered.contains(u"err")) return l10n.stageStatusError();
    return l10n.stageStatusIdle();
}

QString localizeCatalogSortOrder(const AppLocalizations &l10n, CatalogSortOrder order) {
    switch (order) {
    case CatalogSortOrder::sourceOrder:
        // In English this order and yearDesc show their domain labels; the other two orders use
        // the table in every language.
        return isEnglish(l10n) ? label(CatalogSortOrder::sourceOrder) : l10n.catalogSortDefault();
    case CatalogSortOrder::titleAsc: return l10n.catalogSortTitleAsc();
    case CatalogSortOrder::ratingDesc: return l10n.catalogSortRatingDesc();
    case CatalogSortOrder::yearDesc:
        return isEnglish(l10n) ? label(CatalogSortOrder::yearDesc) : l10n.catalogSortNewest();
    }
    return l10n.catalogSortDefault();
}

QString localizeCatalogSortOrder(const AppLocalizations &l10n, QStringView textForm) {
    if (isEnglish(l10n)) return textForm.toString();
    const QString lowered = text::toLower(textForm);
    // Accepts "a–z" with an en dash as well as with a plain hyphen, since either may stand in the
    // text.
    if (lowered.contains(u"a\u2013z") || lowered.contains(u"a-z") || lowered.contains(u"title"))
        return l10n.catalogSortTitleAsc();
    if (lowered.contains(u"rating")) return l10n.catalogSortRatingDesc();
    if (lowered.contains(u"year") || lowered.contains(u"newest")) return l10n.catalogSortNewest();
    return l10n.catalogSortDefault();
}

QString localizeEpgMatchMethodName(const AppLocalizations &l10n, QStringView methodName) {
    if (methodName == u"xtreamStreamId") return QStringLiteral("Xtream EPG");
    if (methodName == u"tvgIdExact") return QStringLiteral("tvg-id");
    if (methodName == u"manualMapping") return fixedText(l10n, kEpgManualTexts, QStringLiteral("Manual Mapping"));
    // Takes "none" and any name not matched above. The comparisons are exact, so a name in another
    // case ends here too.
    return fixedText(l10n, kEpgUnmappedTexts, QStringLiteral("Unmapped"));
}

QString localizeEpgMatchMethod(const AppLocalizations &l10n, EpgMatchMethod method) {
    // Goes through the enum's name so that both functions share one mapping; a renamed enumerator
    // that no longer matches the strings there would show as unmapped.
    return localizeEpgMatchMethodName(l10n, enumName(method));
}

QString formatCount(qint64 count, QStringView languageTag) {
    // QString::number ignores the locale, so this is ungrouped and serves both early returns:
    // 12345 gives "12345" for "en-GB", but "12.345" for "de" at the end.
    const QString digits = QString::number(count);
    if (languageTag.startsWith(u"en")) return digits;
    const QLocale locale(languageTag.toString());
    // QLocale turns a tag it has no data for into the C locale.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return digits;
    return locale.toString(count);
}

} // namespace nimbral
