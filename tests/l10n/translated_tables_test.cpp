/*
 * Checks the language tables against the English one by rendering the same messages through each
 * and comparing the results. allMessages() lists a row per message or plural form, with a callable
 * that fills in recognisable arguments, so a test needs only a table to get a finished text.
 * allTables() supplies the tables registered in the catalogue, and tableFor() looks one up by
 * language code. The first test compares the rows with the keys of the English data file, and the
 * walks over the rows rely on that list being complete. Later tests pin wordings, argument order,
 * plural forms and the texts shown for domain values.
 */
#include "l10n/app_localizations.h"

#include "core/json/json.h"
#include "core/text/text.h"
#include "domain/models/catalog_sort_order.h"
#include "domain/playback/playback_status.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/catalogue_tables.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "support/beside_program.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace nimbral {
namespace {

using Render = std::function<QString(const AppLocalizations &)>;

// Argument values that no literal text of any table contains, so each one found in a text was inserted.
constexpr qint64 kInt1 = 7301;
// The three numbers differ, and none is contained in another, so each argument is counted by
// itself. A text that inserts 7301 twice and forgets 7302 gives counts 2 and 0 where 1 and 1 are
// expected.
constexpr qint64 kInt2 = 7302;
constexpr qint64 kInt3 = 7303;
// The rare brackets belong to the sentinel. Without them an ordinary word such as "first" in an
// English sentence would be counted as an inserted argument.
const QString kText1 = QStringLiteral("\u27EAfirst\u27EB");
const QString kText2 = QStringLiteral("\u27EAsecond\u27EB");
// Must stay below kText1 and kText2: these strings are initialised at run time, from top to bottom
// within the file, and the array copies both.
const QString kSentinels[] = {QString::number(kInt1), QString::number(kInt2), QString::number(kInt3), kText1, kText2};

// One row of the walk. The key and form name the row in failure messages, and the key also serves
// renderOf() and the comparison with the data file.
struct Message {
    QString key;
    const char *form; // "" for a key without plural forms
    // The arguments are already bound inside, so calling it with any table gives that language's
    // finished text for this row.
    Render render;
};

// clang-format off
#define PLAIN(key) Message{QStringLiteral(#key), "", [](const AppLocalizations &l) { return l.key(); }}
// The row's name and the method it calls come from the same token, so they cannot drift apart, and
// a key without a method does not compile. The lambda needs no capture because the arguments
// passed here are constants at namespace scope.
#define KEYED(key, ...) Message{QStringLiteral(#key), "", [](const AppLocalizations &l) { return l.key(__VA_ARGS__); }}
// Expands to two rows with the same key: "one" is rendered with 1 and "other" with 7301. Anything
// that counts keys must therefore fold duplicates. Counts such as 0, 2, 3 and 5 are tried in
// separate tests further down.
#define PLURAL(key)                                                                          \
    Message{QStringLiteral(#key), "one", [](const AppLocalizations &l) { return l.key(1); }}, \
    Message{QStringLiteral(#key), "other", [](const AppLocalizations &l) { return l.key(kInt1); }}
// clang-format on

// Every key of the catalogue, each plural key once per form.
const std::vector<Message> &allMessages() {
    // Built on the first call and kept for the rest of the run, so the loops in several tests
    // share one list and the returned reference stays valid. A new catalogue key needs a row here,
    // with PLURAL if its text depends on a count; otherwise WalkCoversEveryCatalogueKey fails.
    static const std::vector<Message> messages{
        PLAIN(actionCancel),
        PLAIN(actionClose),
        PLAIN(actionDismiss),
        PLAIN(actionDone),
        PLAIN(actionPause),
        PLAIN(actionRefreshing),
        PLAIN(actionRemove),
        PLAIN(actionResume),
        PLAIN(actionRetry),
        PLAIN(actionStop),
        KEYED(autoplayCountdownLabel, kInt1),
        PLAIN(autoplayPlayNow),
        PLAIN(catalogSortDefault),
        PLAIN(catalogSortNewest),
        KEYED(catalogSortPrefix, kText1),
        PLAIN(catalogSortRatingDesc),
        PLAIN(catalogSortTitleAsc),
        PLAIN(categoryAllChannels),
        PLAIN(categoryAllMovies),
        PLAIN(categoryAllSeries),
        PLAIN(categoryFavorites),
        PLAIN(categoryRecentlyWatched),
        PLAIN(categoryUncategorized),
        PLAIN(channelClearSearchTooltip),
        PLAIN(channelEmptyCategory),
        KEYED(channelEmptySearch, kText1),
        KEYED(channelInspectGuideTooltip, kText1),
        KEYED(channelNowPrefix, kText1),
        PLAIN(channelResetSearch),
        PLAIN(channelSearchHint),
        KEYED(channelShowingCount, kInt1, kInt2),
        PLAIN(channelSyntheticBenchmark),
        KEYED(cwProgressAt, kText1),
        PLAIN(cwRemoveTooltip),
        PLAIN(cwRestartTooltip),
        PLAIN(cwResumeButton),
        PLAIN(cwStartOverButton),
        PLAIN(detailsAddToFavorites),
        PLAIN(detailsBackToMovies),
        PLAIN(detailsBackToSeries),
        PLAIN(detailsCastTitle),
        PLAIN(detailsCountryLabel),
        PLAIN(detailsDirectorLabel),
        PLAIN(detailsInFavorites),
        PLAIN(detailsLoadingMetadata),
        PLAIN(detailsMediaInfoTitle),
        KEYED(detailsMetadataUnavailable, kText1),
        PLAIN(detailsNoSynopsis),
        KEYED(detailsOriginalTitle, kText1),
        KEYED(detailsPlayEpisode, kText1),
        PLAIN(detailsPlayMovie),
        PLAIN(detailsPlaySeries),
        PLAIN(detailsPlayingNow),
        PLAIN(detailsRatingSourceProvider),
        PLAIN(detailsReadMore),
        PLAIN(detailsReleaseDateLabel),
        KEYED(detailsResumeEpisodeWithTime, kText1, kText2),
        KEYED(detailsResumeWithTime, kText1),
        PLAIN(detailsRetryMetadata),
        KEYED(detailsSavedProgressPrefix, kText1),
        PLAIN(detailsShowLess),
        PLAIN(detailsSynopsisTitle),
        PLAIN(detailsWatchTrailer),
        PLAIN(directStreamCustomTitleLabel),
        PLAIN(directStreamPlayButton),
        PLAIN(directStreamSubtitle),
        PLAIN(directStreamTitle),
        PLAIN(directStreamUrlLabel),
        PLAIN(epgMappingCustomIdLabel),
        PLAIN(epgMappingResetButton),
        PLAIN(epgMappingSaveButton),
        PLAIN(epgMappingSearchHint),
        PLAIN(epgMappingSubtitle),
        KEYED(epgMappingTitle, kText1),
        PLAIN(epgXmltvClearButton),
        PLAIN(epgXmltvConfigSubtitle),
        PLAIN(epgXmltvConfigTitle),
        PLAIN(epgXmltvSaveButton),
        PLAIN(epgXmltvUrlOrFileLabel),
        PLAIN(episodePlayButton),
        PLAIN(episodePlayingButton),
        PLAIN(favoriteAddTooltip),
        PLAIN(favoriteRemoveTooltip),
        PLAIN(homeAccountDetails),
        PLAIN(homeAccountStatus),
        PLAIN(homeAddXtreamAccount),
        PLAIN(homeAddXtreamAccountItem),
        KEYED(homeCachedLastRefreshed, kText1),
        KEYED(homeCachedLibraryNotice, kText1),
        PLURAL(homeCategoryCount),
        PLAIN(homeChangeLanguageTooltip),
        PLURAL(homeChannelUnit),
        PLAIN(homeConnections),
        PLAIN(homeContinueWatching),
        PLAIN(homeDismissNoticeTooltip),
        PLAIN(homeIptvSubscriptionSubtitle),
        PLAIN(homeIptvSubscriptionTitle),
        KEYED(homeLastRefreshed, kText1),
        PLAIN(homeManageSources),
        PLURAL(homeMovieUnit),
        PLAIN(homeNotProvided),
        PLAIN(homeUnlimited),
        PLAIN(homeNowPlayingBadge),
        PLAIN(homePausedBadge),
        KEYED(homeRecentCount, kInt1),
        PLAIN(homeRefreshingBackground),
        PLAIN(homeRenamePlaylistTooltip),
        PLAIN(homeRetryRefresh),
        PLAIN(homeReturnToPlayer),
        KEYED(homeSavedCount, kInt1),
        PLURAL(homeSeriesUnit),
        PLAIN(homeSettingsButton),
        PLAIN(homeSourcesButton),
        PLAIN(homeSubExpiration),
        PLAIN(homeSubStatus),
        PLAIN(homeSubUnknown),
        PLAIN(homeSubscriptionExpiration),
        KEYED(homeSwitchSourceCount, kInt1),
        KEYED(homeTrialSuffix, kText1),
        PLAIN(importPhaseConnecting),
        PLAIN(importPhaseFetching),
        PLAIN(importPhaseProcessing),
        PLAIN(importPhaseReady),
        PLAIN(importPhaseSaving),
        PLAIN(languagePickerSubtitle),
        PLAIN(languagePickerTitle),
        PLAIN(liveGuideNextTag),
        PLAIN(liveGuideNowTag),
        PLAIN(m3uAddTitle),
        PLAIN(m3uBrowseButton),
        PLAIN(m3uEditTitle),
        PLAIN(m3uFallbackStandardButton),
        PLAIN(m3uImportFileButton),
        PLAIN(m3uImportingButton),
        PLAIN(m3uLoadUrlButton),
        PLAIN(m3uLoadingButton),
        PLAIN(m3uLocalFileLabel),
        PLAIN(m3uRememberSubtitle),
        PLAIN(m3uRemoteUrlHintText),
        PLAIN(m3uRemoteUrlLabel),
        PLAIN(m3uSubtitle),
        PLAIN(m3uSwitchToXtreamButton),
        PLAIN(m3uXmltvHint),
        PLAIN(m3uXmltvLabel),
        PLAIN(m3uXmltvSubtitle),
        PLAIN(m3uXtreamDetectedBadge),
        PLAIN(manageSourcesEmpty),
        PLAIN(manageSourcesSubtitle),
        PLAIN(manageSourcesTitle),
        PLAIN(menuAddM3u),
        PLAIN(menuAddXtreamCodes),
        PLAIN(menuManageAccountsPlaylists),
        PLAIN(menuPlayDirectStream),
        PLAIN(menuRefreshActiveSource),
        PLAIN(moviesDetailsTooltip),
        PLAIN(moviesEmptyCategory),
        KEYED(moviesEmptySearch, kText1),
        PLAIN(moviesPlayTooltip),
        PLAIN(moviesSearchHint),
        KEYED(moviesShowingCount, kInt1, kInt2),
        PLAIN(navHome),
        PLAIN(navLiveTv),
        PLAIN(navMovies),
        PLAIN(navSeries),
        PLAIN(navSources),
        PLAIN(navTvGuide),
        PLAIN(renamePlaylistSaveButton),
        PLAIN(renamePlaylistSubtitle),
        PLAIN(renamePlaylistTitle),
        PLAIN(seriesContinueWatchingHeading),
        PLAIN(seriesEmptyCategory),
        KEYED(seriesEmptySearch, kText1),
        PLURAL(seriesEpisodeCount),
        PLAIN(seriesEpisodesOverlay),
        KEYED(seriesFetchingEpisodes, kText1),
        PLAIN(seriesLoadErrorTitle),
        PLAIN(seriesNoEpisodesSeason),
        PLAIN(seriesNoEpisodesSource),
        PLAIN(seriesSearchHint),
        PLURAL(seriesSeasonCount),
        KEYED(seriesSeasonTabLabel, kInt1, kInt2),
        KEYED(seriesShowingCount, kInt1, kInt2),
        PLAIN(settingsAutoPlayNextEpisodeTitle),
        PLAIN(settingsDialogTitle),
        PLAIN(settingsLanguageDescription),
        PLAIN(settingsLanguageTitle),
        PLAIN(settingsPreferredAudioLanguageTitle),
        PLAIN(settingsPreferredSubtitleLanguageTitle),
        PLAIN(settingsSectionAbout),
        PLAIN(settingsSectionAdvanced),
        PLAIN(settingsSectionAppearance),
        PLAIN(settingsSectionAudioSubtitles),
        PLAIN(settingsSectionPlayback),
        PLAIN(settingsSectionSources),
        PLAIN(settingsStopAndCopyVlc),
        PLAIN(sidebarCategories),
        PLAIN(sidebarNoCategories),
        PLAIN(sidebarTotalChannels),
        PLAIN(sidebarTotalMovies),
        PLAIN(sidebarTotalSeries),
        PLAIN(sourcesMenuAddM3u),
        PLAIN(sourcesMenuManage),
        PLAIN(sourceActiveBadge),
        PLAIN(sourceAddM3uShort),
        PLAIN(sourceAutoDetectedXtream),
        PLAIN(sourceCachedLibrary),
        KEYED(sourceConnectionsActive, kInt1, kInt2),
        PLAIN(sourceEditTooltip),
        PLAIN(sourceKindM3u),
        PLAIN(sourceKindXtream),
        PLAIN(sourceProviderAccountHeader),
        PLAIN(sourceRefreshTooltip),
        PLAIN(sourceRefreshingTooltip),
        PLAIN(sourceRemoveTooltip),
        PLAIN(sourceRenameTooltip),
        PLAIN(sourceSavedDpapi),
        PLAIN(sourceSelectButton),
        KEYED(sourceServerAddress, kText1),
        PLAIN(sourceSessionOnly),
        PLAIN(stageAudioTrackLabel),
        KEYED(stageAutoRetryCountdown, kInt1, kInt2, kInt3),
        KEYED(stageAutoRetrySummary, kInt1, kInt2),
        PLAIN(stageBackToLibrary),
        PLAIN(stageBufferingSimple),
        KEYED(stageBufferingWithPercent, kInt1),
        PLAIN(stageCancelAutoRetry),
        KEYED(stageConnectingTo, kText1),
        PLAIN(stageEnterFullscreenTooltip),
        PLAIN(stageEnterTheaterTooltip),
        PLAIN(stageErrorDefaultMessage),
        PLAIN(stageErrorDefaultTitle),
        PLAIN(stageExitFullscreenForTheaterTooltip),
        PLAIN(stageExitFullscreenTooltip),
        PLAIN(stageExitTheaterTooltip),
        PLAIN(stageKeyboardShortcutsHint),
        PLAIN(stageLiveBadge),
        PLAIN(stageMuteTooltip),
        PLAIN(stageMutedLabel),
        PLAIN(stageNextChannel),
        PLAIN(stageNextChannelTooltip),
        PLAIN(stageNoActiveStreamTooltip),
        PLAIN(stageNoChannelSwitchTooltip),
        PLAIN(stageNoSourceSubtitle),
        PLAIN(stageNoSourceTitle),
        PLAIN(stageOpenGuideTooltip),
        PLAIN(stageOpenTvGuide),
        PLAIN(stagePauseTooltip),
        PLAIN(stagePlayTooltip),
        PLAIN(stagePrevChannelTooltip),
        PLAIN(stageReady),
        PLAIN(stageRetryNow),
        PLAIN(stageSelectAChannel),
        PLAIN(stageSelectChannelSubtitle),
        PLAIN(stageSelectStartTooltip),
        PLAIN(stageSkipBackTooltip),
        PLAIN(stageSkipForwardTooltip),
        PLAIN(stageStatusBuffering),
        PLAIN(stageStatusConnecting),
        PLAIN(stageStatusError),
        PLAIN(stageStatusIdle),
        PLAIN(stageStatusPaused),
        PLAIN(stageStatusPlaying),
        PLAIN(stageStopTooltip),
        PLAIN(stageSubtitleTrackLabel),
        PLAIN(stageSyntheticEntry),
        PLAIN(stageUnmuteTooltip),
        PLAIN(stageWaitingTimelineTooltip),
        PLAIN(tooltipChangeLanguage),
        KEYED(topBarAccountConnections, kInt1, kInt2),
        KEYED(topBarAccountExpiration, kText1),
        PLAIN(topBarRefresh),
        PLAIN(topBarRefreshing),
        PLAIN(topBarSettingsTooltip),
        PLAIN(topBarSourcesMenuTooltip),
        PLAIN(topBarSourcesTooltip),
        PLAIN(trackSelectorEmpty),
        PLAIN(trailerDownloadWebview2),
        PLAIN(trailerLoadingLabel),
        PLAIN(trailerModalTag),
        PLAIN(trailerOpenInBrowser),
        PLAIN(trailerStartRefusedAsRoot),
        PLAIN(trailerStartRefusedSetUserId),
        PLAIN(trailerStartRefusedTitle),
        PLAIN(trailerStartRefusedUserNamespaces),
        PLAIN(tvGuideCellNowBadge),
        PLAIN(tvGuideChannelHeader),
        PLURAL(tvGuideChannelsInView),
        PLAIN(tvGuideClearSearchButton),
        PLAIN(tvGuideCurrentlyAiringBadge),
        PLAIN(tvGuideDiagnosticsButton),
        PLAIN(tvGuideEmptyFilterSubtitle),
        PLAIN(tvGuideEmptyFilterTitle),
        PLAIN(tvGuideLoadingSchedule),
        PLAIN(tvGuideLoadingScheduleShort),
        PLAIN(tvGuideMapChannelButton),
        PLAIN(tvGuideMappedButton),
        PLAIN(tvGuideNextDayAvailableTooltip),
        PLAIN(tvGuideNextDayUnavailableTooltip),
        PLAIN(tvGuideNoDescription),
        KEYED(tvGuideNoProgramForChannel, kText1),
        PLAIN(tvGuideNoProgramHint),
        PLAIN(tvGuideNoProgramInfo),
        PLAIN(tvGuideNowButton),
        KEYED(tvGuideOtherPlayingIndicator, kText1),
        PLAIN(tvGuidePastProgramBadge),
        PLAIN(tvGuidePlayingNowBadge),
        PLAIN(tvGuidePrevDayAvailableTooltip),
        PLAIN(tvGuidePrevDayUnavailableTooltip),
        PLAIN(tvGuideProgramDetailsHeader),
        PLAIN(tvGuideRefreshTooltip),
        PLAIN(tvGuideReturnToLiveTv),
        PLAIN(tvGuideRowPlayingBadge),
        PLAIN(tvGuideRowSelectedBadge),
        PLAIN(tvGuideSearchHint),
        KEYED(tvGuideSelectDateTooltip, kInt1),
        PLAIN(tvGuideSelectedChannelBadge),
        PLAIN(tvGuideSelectedProgramBadge),
        PLAIN(tvGuideShowAiringNow),
        KEYED(tvGuideStaleBanner, kText1),
        KEYED(tvGuideTodayLabel, kText1),
        KEYED(tvGuideTomorrowLabel, kText1),
        PLAIN(tvGuideWatchChannel),
        KEYED(tvGuideWatchChannelTooltip, kText1),
        PLAIN(tvGuideXmltvActiveButton),
        PLAIN(tvGuideXmltvFeedButton),
        KEYED(tvGuideYesterdayLabel, kText1),
        PLAIN(upNextDismissTooltip),
        PLAIN(upNextHeader),
        PLAIN(upNextPlayButton),
        PLAIN(welcomeSubtitle),
        PLAIN(welcomeTitle),
        PLAIN(xtreamAddTitle),
        PLAIN(xtreamCancelRequest),
        PLAIN(xtreamConnectButton),
        PLAIN(xtreamConnectingButton),
        PLAIN(xtreamDpapiNotice),
        PLAIN(xtreamEditTitle),
        PLAIN(xtreamFormatHlsSub),
        PLAIN(xtreamFormatLabel),
        PLAIN(xtreamFormatTsSub),
        PLAIN(xtreamHidePasswordTooltip),
        PLAIN(xtreamPasswordHint),
        PLAIN(xtreamPasswordLabel),
        PLAIN(xtreamPlaylistNameHint),
        PLAIN(xtreamPlaylistNameLabel),
        PLAIN(xtreamRememberSubtitle),
        PLAIN(xtreamRememberTitle),
        PLAIN(xtreamSaveAndConnectButton),
        PLAIN(xtreamSavingButton),
        PLAIN(xtreamServerUrlLabel),
        PLAIN(xtreamShowPasswordTooltip),
        PLAIN(xtreamSubtitle),
        PLAIN(xtreamUsernameHint),
        PLAIN(xtreamUsernameLabel),
    };
    return messages;
}

#undef PLAIN
#undef KEYED
#undef PLURAL

// Finds a row by the key's text, for tests that name keys as strings. The search stops at the
// first match, so a plural key would give its "one" form, the row that PLURAL puts first.
Render renderOf(const QString &key) {
    for (const Message &message : allMessages()) {
        if (message.key == key) return message.render;
    }
    // Records the failure and carries on. A fatal ASSERT cannot be used here, because it returns
    // without a value and this function has to return a Render.
    ADD_FAILURE() << "no message " << key.toStdString();
    // A callable that yields an empty text, not an empty Render: calling an empty std::function
    // throws, which would hide the message recorded above.
    return [](const AppLocalizations &) { return QString(); };
}

// Takes its languages from catalogueTables(), so one that is registered there joins every loop
// over this list without a change in the tests. The shared pointers keep the tables alive for as
// long as the caller holds the vector.
std::vector<std::shared_ptr<const AppLocalizations>> allTables() {
    std::vector<std::shared_ptr<const AppLocalizations>> tables;
    for (const CatalogueTable &table : catalogueTables())
        tables.push_back(table.create());
    return tables;
}

// Reaches a table by way of lookupAppLocalizations(), not through the create() entries that
// allTables() uses, so tests with a language code also exercise the lookup. QLocale completes a
// bare code with a default territory: "de" becomes German as used in Germany.
std::shared_ptr<const AppLocalizations> tableFor(const char *code) {
    return lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
}

// A sentinel as the catalogue inserts text written outside the player: between a first-strong isolate and its pop.
QString isolatedSentinel(const QString &sentinel) {
    return QChar(0x2068) + sentinel + QChar(0x2069);
}

// The text with the isolates that the catalogue itself puts around the sentinels taken off again.
QString withoutArgumentIsolates(QString text) {
    // Removes only a complete pair standing directly around one of the two text sentinels. An
    // isolate anywhere else, including one around a number, stays in the text and is then found by
    // hasDirectionMark(). The parameter is a copy, so the caller's text keeps its isolates.
    for (const QString &sentinel : {kText1, kText2})
        text.replace(isolatedSentinel(sentinel), sentinel);
    return text;
}

// The match is exact and case-sensitive. The cast narrows Qt's wider size type to int, which is
// ample for interface texts and lets the results be compared with plain numbers.
int countOf(const QString &text, const QString &piece) {
    return static_cast<int>(text.count(piece));
}

// Looks for invisible characters that steer text direction, which a translator can paste into a
// text without noticing.
bool hasDirectionMark(const QString &text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Covers the left-to-right, right-to-left and Arabic letter marks, then the embeddings and
        // overrides with their pop, then the isolates with theirs. All lie in the basic plane, so
        // testing single UTF-16 units is enough. The bounds are inclusive: U+202C matches, while
        // the ellipsis U+2026 lies just below the second range and does not.
        if (u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

// The walk above must not miss a key that the English data file defines.
TEST(TranslatedTablesTest, WalkCoversEveryCatalogueKey) {
    // Resolved by text: the fixtures folder itself need not exist.
    QFile file(testing::besideProgram(NIMBRAL_FIXTURES_DIR "/../../src/l10n/catalogue/app_en.json"));
    // Fatal, because an unopened file would yield no bytes and the test would then report a parse
    // error and not the missing file. The path goes into the message for the same reason.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const json::ParseResult english = json::parse(file.readAll());
    // The order matters: ok() is asked first, so the value is looked at only after a successful
    // parse. It must be an object, since the loop below reads its member names as the keys.
    ASSERT_TRUE(english.ok() && english.value.is_object());

    QSet<QString> catalogueKeys;
    // Only the names at the top level are collected. The English texts themselves are not compared
    // with the table here.
    for (const auto &[key, value] : english.value.items())
        catalogueKeys.insert(QString::fromStdString(key));
    // A set folds the two rows of a plural key into one: homeCategoryCount is inserted twice and
    // counts once.
    QSet<QString> walkedKeys;
    for (const Message &message : allMessages())
        walkedKeys.insert(message.key);
    // Equality works in both directions: it fails for a key in the file that has no row, and for a
    // row whose key the file does not define.
    EXPECT_EQ(walkedKeys, catalogueKeys);
}

// Every language answers every key and plural form with a text of its own that inserts exactly the
// arguments English inserts and keeps the English separators.
TEST(TranslatedTablesTest, EveryKeyHasATextInEveryLanguageWithTheEnglishArguments) {
    // English is the yardstick for the counts below. It is also among the tables walked, where
    // those comparisons hold by themselves but the checks for empty text, outer spaces, ellipsis
    // characters and direction marks still apply to it.
    const std::shared_ptr<const AppLocalizations> english = tableFor("en");
    const std::vector<std::shared_ptr<const AppLocalizations>> tables = allTables();
    for (const Message &message : allMessages()) {
        // Rendered once per row, with the same arguments that every table gets, so a difference in
        // the counts can come only from the texts.
        const QString reference = message.render(*english);
        for (const std::shared_ptr<const AppLocalizations> &table : tables) {
            // The same few checks run for each pair of row and language, and without this trace a
            // failure would not tell which pair it belongs to.
            SCOPED_TRACE(table->localeName().toStdString() + " " + message.key.toStdString() + " " + message.form);
            const QString translated = message.render(*table);
            // Fatal: the first empty text ends the whole test, so rows and languages after it are
            // not checked in that run.
            ASSERT_FALSE(translated.isEmpty());
            // Trimming must change nothing, so a text with stray spaces at either end fails.
            EXPECT_EQ(translated, text::trim(translated));
            // All five sentinels are counted, including those the row was not given, for which
            // both sides are 0. Only the number of insertions is compared, not their order,
            // because a language may need another one: Turkish puts the total first in "1250
            // kanaldan 10 tanesi".
            for (const QString &sentinel : kSentinels)
                EXPECT_EQ(countOf(translated, sentinel), countOf(reference, sentinel)) << sentinel.toStdString();
            // The bullet, the em dash and the en dash must occur as often as in English. Their
            // places in the sentence are left free.
            for (const QString &mark : {QStringLiteral("\u2022"), QStringLiteral("\u2014"), QStringLiteral("\u2013")})
                EXPECT_EQ(countOf(translated, mark), countOf(reference, mark)) << mark.toStdString();
            // Works both ways: a translation may neither drop the three closing full stops nor add
            // them where English has none.
            EXPECT_EQ(translated.endsWith(QStringLiteral("...")), reference.endsWith(QStringLiteral("...")));
            EXPECT_FALSE(translated.contains(QChar(0x2026))) << "an ellipsis character instead of three full stops";
            // The isolates around text arguments are put there on purpose and are taken off first.
            // Any direction character that is still left belongs to the translation's own wording
            // and fails.
            EXPECT_FALSE(hasDirectionMark(withoutArgumentIsolates(translated)));
        }
    }
}

// A name, a title, a typed query, a source address or a provider's message goes into every language's sentence
// between a first-strong isolate and its pop, so an override inside it cannot reorder the words around it. Times,
// dates, labels and codes the player wrote go in as they are.
TEST(TranslatedTablesTest, TextFromOutsideGoesInIsolatedInEveryLanguage) {
    // Kept by hand. A new key that inserts a name, title, query, address or provider message has
    // to be added here; without the entry the test expects its argument to go in without an
    // isolate, and fails when it has one.
    const QSet<QString> fromOutside{"channelEmptySearch",
                                    "channelInspectGuideTooltip",
                                    "channelNowPrefix",
                                    "detailsMetadataUnavailable",
                                    "detailsOriginalTitle",
                                    "epgMappingTitle",
                                    "homeTrialSuffix",
                                    "moviesEmptySearch",
                                    "seriesEmptySearch",
                                    "seriesFetchingEpisodes",
                                    "sourceServerAddress",
                                    "stageConnectingTo",
                                    "tvGuideNoProgramForChannel",
                                    "tvGuideOtherPlayingIndicator",
                                    "tvGuideWatchChannelTooltip"};
    const std::shared_ptr<const AppLocalizations> english = tableFor("en");
    // Collects the listed keys that the loops really reached, for the comparison at the end.
    QSet<QString> seen;
    for (const std::shared_ptr<const AppLocalizations> &table : allTables()) {
        for (const Message &message : allMessages()) {
            // The English text decides which rows matter. Asking the translation would skip a
            // listed key whose translation lost its argument, and the count below would never see
            // it.
            if (!message.render(*english).contains(kText1)) continue;
            SCOPED_TRACE(table->localeName().toStdString() + " " + message.key.toStdString());
            const QString translated = message.render(*table);
            const bool isolated = fromOutside.contains(message.key);
            // A listed key must hold exactly one isolated copy of the sentinel. For the others,
            // such as detailsResumeWithTime with its time, the count must be 0. If one of those
            // lost its argument altogether it would pass here, but the test of English arguments
            // above catches it.
            EXPECT_EQ(translated.count(isolatedSentinel(kText1)), isolated ? 1 : 0);
            if (isolated) seen.insert(message.key);
        }
        // An override a stranger leaves open is closed inside the isolate.
        EXPECT_TRUE(table->stageConnectingTo(QStringLiteral("\u202Ebidi"))
                        .contains(QStringLiteral("\u2068\u202Ebidi\u202C\u2069")))
            << table->localeName().toStdString();
    }
    // Guards the list itself: a misspelt key, or one whose English text no longer inserts kText1,
    // stays in fromOutside but never gets into seen, so the sets differ.
    EXPECT_EQ(seen, fromOutside);
}

// Keys used at different places keep one wording per language; a few keys share a text only in some
// languages.
TEST(TranslatedTablesTest, SharedTextGroupsHaveOneTextPerLanguage) {
    // The first key of a group is the one that the others are measured against. Each name must be
    // a key in allMessages(), because renderOf() reports a failure for an unknown one.
    const std::vector<std::vector<const char *>> groups = {
        {"topBarSourcesMenuTooltip", "menuManageAccountsPlaylists"},
        {"topBarSettingsTooltip", "homeSettingsButton", "settingsDialogTitle"},
        {"navTvGuide", "stageOpenTvGuide"},
        {"stageNextChannelTooltip", "stageNextChannel"},
        {"detailsAddToFavorites", "favoriteAddTooltip"},
        {"detailsPlayMovie", "moviesPlayTooltip"},
        {"liveGuideNowTag", "tvGuideCellNowBadge"},
        {"importPhaseReady", "stageReady"},
        {"homeSubscriptionExpiration", "homeSubExpiration"},
        {"actionResume", "cwResumeButton"},
        {"homeSourcesButton", "navSources"},
        {"homeAddXtreamAccountItem", "xtreamAddTitle"},
        {"homeChangeLanguageTooltip", "tooltipChangeLanguage"},
        {"homeRenamePlaylistTooltip", "renamePlaylistTitle"},
    };
    for (const std::shared_ptr<const AppLocalizations> &table : allTables()) {
        for (const std::vector<const char *> &group : groups) {
            SCOPED_TRACE(table->localeName().toStdString() + " " + group.front());
            // Comparing each member with the first is enough to prove a whole group equal: if b
            // and c both match a, they match each other. The inner loop also meets the first key
            // again, which trivially equals itself.
            const QString first = renderOf(QString::fromLatin1(group.front()))(*table);
            for (const char *key : group)
                EXPECT_EQ(renderOf(QString::fromLatin1(key))(*table), first) << key;
        }
    }

    struct Case {
        const char *language;
        const char *text;
    };
    // Only in these three languages are dismissing and closing required to share a word. The pair
    // is missing from the groups above because those apply to every table.
    const Case dismissAndClose[] = {{"tr", "Kapat"}, {"nl", "Sluiten"}, {"ar", "إغلاق"}};
    for (const Case &c : dismissAndClose) {
        SCOPED_TRACE(c.language);
        const std::shared_ptr<const AppLocalizations> table = tableFor(c.language);
        EXPECT_EQ(table->actionDismiss(), QString::fromUtf8(c.text));
        EXPECT_EQ(table->actionClose(), QString::fromUtf8(c.text));
    }
}

// Languages whose sentences need another argument order or another plural shape than English.
TEST(TranslatedTablesTest, FormsThatDifferFromEnglish) {
    // Each row carries its own callable, since the rows call different methods with different
    // counts. The expected text is a UTF-8 literal and has to pass through fromUtf8, as it holds
    // Turkish, German and Arabic letters.
    struct Case {
        const char *language;
        const char *label;
        Render render;
        const char *expected;
    };
    // The arguments are the shown count, then the total. Two clearly different numbers make a swap
    // visible: German keeps the order with "10 von 1250 Sendern", while Turkish turns it round to
    // "1250 kanaldan 10 tanesi".
    const Render channels = [](const AppLocalizations &l) { return l.channelShowingCount(10, 1250); };
    const Render movies = [](const AppLocalizations &l) { return l.moviesShowingCount(10, 1250); };
    const Render series = [](const AppLocalizations &l) { return l.seriesShowingCount(10, 1250); };
    // The arguments are the attempts made and the attempts allowed. German gives "2 von 3",
    // whereas Turkish names the 3 first.
    const Render summary = [](const AppLocalizations &l) { return l.stageAutoRetrySummary(2, 3); };
    // The Turkish countdown is called with 2, 3, 4 and shows the last argument first: "4 sn ...
    // (2/3)...". Turkish nouns stay singular after a number, hence "5 kategori" and the same
    // "kanal" for 1 and 5. Arabic writes one as words without a digit, and uses a digit with a
    // plural noun from 2 on in the rows here.
    const Case cases[] = {
        {"de", "channels shown", channels, "10 von 1250 Sendern"},
        {"de", "movies shown", movies, "10 von 1250 Filmen angezeigt"},
        {"de", "series shown", series, "10 von 1250 Serien angezeigt"},
        {"nl", "channels shown", channels, "10 van 1250 zenders"},
        {"nl", "movies shown", movies, "10 van 1250 films weergegeven"},
        {"nl", "series shown", series, "10 van 1250 series weergegeven"},
        {"tr", "channels shown", channels, "1250 kanaldan 10 tanesi"},
        {"tr", "movies shown", movies, "1250 filmden 10 tanesi gösteriliyor"},
        {"tr", "series shown", series, "1250 diziden 10 tanesi gösteriliyor"},
        {"de", "retry summary", summary, "2 von 3 Versuchen durchgeführt"},
        {"tr", "retry summary", summary, "3 denemeden 2 tanesi yapıldı"},
        {"ar", "retry summary", summary, "تمت المحاولة 2 من أصل 3"},
        {"tr", "retry countdown", [](const AppLocalizations &l) { return l.stageAutoRetryCountdown(2, 3, 4); },
         "4 sn içinde otomatik yeniden deneniyor (2/3)..."},
        {"tr", "categories 5", [](const AppLocalizations &l) { return l.homeCategoryCount(5); }, "5 kategori"},
        {"tr", "episodes 5", [](const AppLocalizations &l) { return l.seriesEpisodeCount(5); }, "5 Bölüm"},
        {"tr", "in view 5", [](const AppLocalizations &l) { return l.tvGuideChannelsInView(5); }, "5 kanal görünümde"},
        {"tr", "channel unit 1", [](const AppLocalizations &l) { return l.homeChannelUnit(1); }, "kanal"},
        {"tr", "channel unit 5", [](const AppLocalizations &l) { return l.homeChannelUnit(5); }, "kanal"},
        {"tr", "series unit 1", [](const AppLocalizations &l) { return l.homeSeriesUnit(1); }, "dizi"},
        {"tr", "series unit 5", [](const AppLocalizations &l) { return l.homeSeriesUnit(5); }, "dizi"},
        {"ar", "categories 1", [](const AppLocalizations &l) { return l.homeCategoryCount(1); }, "فئة واحدة"},
        {"ar", "categories 3", [](const AppLocalizations &l) { return l.homeCategoryCount(3); }, "3 فئات"},
        {"ar", "episodes 1", [](const AppLocalizations &l) { return l.seriesEpisodeCount(1); }, "حلقة واحدة"},
        {"ar", "episodes 3", [](const AppLocalizations &l) { return l.seriesEpisodeCount(3); }, "3 حلقات"},
        {"ar", "seasons 2", [](const AppLocalizations &l) { return l.seriesSeasonCount(2); }, "2 مواسم"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.label);
        // The table returned by tableFor() is a temporary that lives until the end of this
        // statement. That is long enough, because render hands back its text by value.
        EXPECT_EQ(c.render(*tableFor(c.language)), QString::fromUtf8(c.expected));
    }
    // This label is a name, so every table must return it unchanged.
    for (const std::shared_ptr<const AppLocalizations> &table : allTables()) {
        SCOPED_TRACE(table->localeName().toStdString());
        EXPECT_EQ(table->sourceKindXtream(), QStringLiteral("Xtream Codes"));
    }
}

// A counted phrase names 1 only for exactly one; a unit word follows the language's own plural rule.
TEST(TranslatedTablesTest, PluralFormsFollowTheCountInEveryLanguage) {
    for (const std::shared_ptr<const AppLocalizations> &table : allTables()) {
        SCOPED_TRACE(table->localeName().toStdString());
        // A phrase that contains its number must use the "other" form for 0 in every language,
        // even in French, whose own plural rule groups 0 with 1. The "one" form may spell out a
        // fixed single item and would be wrong for none.
        const QString zero = table->homeCategoryCount(0);
        QString otherForm = table->homeCategoryCount(kInt1);
        // Turns the text for 7301 into the one expected for 0. In Turkish "7301 kategori" becomes
        // "0 kategori", which has to equal the real answer for 0. The search for 7301 also relies
        // on the table writing plain digits without a thousands separator.
        otherForm.replace(QString::number(kInt1), QStringLiteral("0"));
        EXPECT_EQ(zero, otherForm);
        EXPECT_TRUE(zero.contains(u'0'));
        // Together with the line before, this rules out a zero that is answered with a text about
        // 1. The comparison after it makes sure that 1 has a wording different from 0.
        EXPECT_FALSE(zero.contains(u'1'));
        EXPECT_NE(zero, table->homeCategoryCount(1));
    }

    // A unit word stands without its number, so here the language's own rule decides: 0 takes the
    // singular in French ("chaîne") and Portuguese ("canal"), but the plural in English
    // ("channels") and Spanish ("canales").
    struct Case {
        const char *language;
        const char *channelUnitForZero;
    };
    const Case cases[] = {
        {"en", "channels"}, {"fr", "chaîne"},  {"es", "canales"}, {"de", "Sender"}, {"tr", "kanal"},
        {"it", "canali"},   {"nl", "zenders"}, {"pt", "canal"},   {"ar", "قنوات"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(tableFor(c.language)->homeChannelUnit(0), QString::fromUtf8(c.channelUnitForZero));
    }
    // States the French rule directly: 0 and 1 share a form. With the row above, this also fixes
    // the word for 1 as "chaîne".
    EXPECT_EQ(tableFor("fr")->homeChannelUnit(0), tableFor("fr")->homeChannelUnit(1));
}

// Domain values shown through a real table read that language's catalogue texts.
TEST(TranslatedTablesTest, DomainValuesShowTheLanguagesOwnTexts) {
    const std::shared_ptr<const AppLocalizations> dutch = tableFor("nl");
    const std::shared_ptr<const AppLocalizations> german = tableFor("de");
    const std::shared_ptr<const AppLocalizations> arabic = tableFor("ar");
    // The category arrives with its reserved id and an English name, and the result must be the
    // Dutch text and not the name passed in.
    EXPECT_EQ(localizeCategoryName(*dutch, QStringLiteral("__recent__"), QStringLiteral("Recently Watched")),
              QStringLiteral("Onlangs bekeken"));
    EXPECT_EQ(localizeCatalogSortOrder(*german, CatalogSortOrder::yearDesc),
              QStringLiteral("Neueste Veröffentlichungen"));
    EXPECT_EQ(localizeCatalogSortOrder(*german, CatalogSortOrder::sourceOrder),
              QStringLiteral("Reihenfolge des Anbieters"));
    // The name of this match method is a technical term and stays "tvg-id" even in the Arabic
    // table.
    EXPECT_EQ(localizeEpgMatchMethodName(*arabic, u"tvgIdExact"), QStringLiteral("tvg-id"));
    // The catalogue has no status text for retrying, so the Arabic wording for connecting is
    // expected.
    EXPECT_EQ(localizePlaybackStatus(*arabic, PlaybackStatus::retrying), QStringLiteral("جاري الاتصال"));

    for (const std::shared_ptr<const AppLocalizations> &table : allTables()) {
        SCOPED_TRACE(table->localeName().toStdString());
        // The id "7" is an ordinary one, so the category has to be recognised by its English name,
        // with the spaces around it ignored. Each language then answers with its own text for all
        // movies.
        EXPECT_EQ(localizeCategoryName(*table, QStringLiteral("7"), QStringLiteral("  All Movies ")),
                  table->categoryAllMovies());
    }
}

} // namespace
} // namespace nimbral
