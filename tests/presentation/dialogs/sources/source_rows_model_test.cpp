/*
 * Turns saved source records, the active source and its account into display rows and checks the
 * result, then checks how a list model takes over new rows. Two helpers build the records and
 * account values, which go through computeSourceRows together with a localization. Expected texts
 * are either fixed literals or read from the same localization object, and this separates the
 * words that follow the language from those that do not. The last test feeds successive results
 * into one SourceRowsModel and counts its signals, so its steps depend on their order.
 */
#include "presentation/dialogs/sources/source_rows_model.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/english_localizations.h"
#include "support/qstring_print.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::english;

// Every record has the same origin summary and a name derived from its id, so "src_a" is called
// "Name src_a". By default a record is remembered and not auto-detected; a test states only what
// differs.
SavedSourceRecord record(const QString &id, SavedSourceKind kind, bool remembered = true, bool autoDetected = false) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = QStringLiteral("Name ") + id;
    fields.kind = kind;
    fields.sanitizedOriginSummary = QStringLiteral("provider.example:8080");
    fields.rememberOnDevice = remembered;
    fields.wasAutoDetectedXtream = autoDetected;
    return SavedSourceRecord(fields);
}

// The two counts are separate optionals so that a case can leave out just one of them. The last
// three constructor arguments are the same for all accounts here, as no test looks at them.
XtreamAccountInfo account(QString status, std::optional<Instant> expiry, bool unlimited, std::optional<int64_t> active,
                          std::optional<int64_t> maximum) {
    return XtreamAccountInfo(std::move(status), expiry, unlimited, active, maximum, false, {}, std::nullopt);
}

// Joins each badge into one string such as "Xtream Codes/accent", so that a single list comparison
// checks order, wording and tone together.
QStringList badgeTexts(const SourceRow &row) {
    QStringList texts;
    for (const SourceBadge &badge : row.badges)
        texts.append(badge.text + u'/' + badge.tone);
    return texts;
}

TEST(SourceRowsTest, BadgesComeInOrderAndTheKindAndCloudBadgesKeepTheirEnglishInEveryLanguage) {
    // The first record is remembered, auto-detected and active, so it collects all five badges.
    // The second is neither remembered nor active and gets two, although showsCachedLibrary is set
    // for the inputs as a whole.
    const SourceRowsInputs inputs{.records = {record(u"src_cloud_1"_qs, SavedSourceKind::xtream, true, true),
                                              record(u"src_m3u"_qs, SavedSourceKind::m3uUrl, false)},
                                  .activeSourceId = u"src_cloud_1"_qs,
                                  .showsCachedLibrary = true};
    for (const NimbralLanguageOption &language : NimbralLocalization::languageOptions()) {
        SCOPED_TRACE(language.code.toStdString());
        const auto l10n = lookupAppLocalizations(QLocale(language.code));
        const std::vector<SourceRow> rows = computeSourceRows(inputs, *l10n);
        // An assertion rather than an expectation, because the next lines index both rows.
        ASSERT_EQ(rows.size(), 2u);
        // The first two texts are literals and the other three come from l10n. Passing in each
        // language therefore shows that the first two are not translated.
        EXPECT_EQ(badgeTexts(rows[0]), (QStringList{u"Xtream Codes/accent"_qs, u"Cloud Synced/accent"_qs,
                                                    l10n->sourceAutoDetectedXtream() + QStringLiteral("/success"),
                                                    l10n->sourceSavedDpapi() + QStringLiteral("/success"),
                                                    l10n->sourceCachedLibrary() + QStringLiteral("/warning")}));
        // This kind label does come from the localization, unlike the Xtream one above.
        EXPECT_EQ(badgeTexts(rows[1]),
                  (QStringList{localizeSavedSourceKind(*l10n, SavedSourceKind::m3uUrl) + QStringLiteral("/accent"),
                               l10n->sourceSessionOnly() + QStringLiteral("/muted")}))
            << "no cached badge off the active row, grey session-only";
    }
    const std::vector<SourceRow> rows = computeSourceRows(inputs, english());
    // The address stands between a first-strong isolate (U+2068) and its end mark (U+2069), which
    // keeps its direction from reordering the label around it.
    EXPECT_EQ(rows[1].originLine, u"Server / Source Address: \u2068provider.example:8080\u2069"_qs);
    EXPECT_TRUE(rows[0].isActive);
    EXPECT_FALSE(rows[1].isActive);
    EXPECT_TRUE(rows[0].isXtream);
    EXPECT_FALSE(rows[1].isXtream);
}

TEST(SourceRowsTest, TheAccountBlockIsTheActiveRowsAndNeedsBothCountsForConnections) {
    // Built from local fields at noon; the expected line holds only the day, 2030-01-31, and no
    // hour.
    const Instant expiry = Instant::fromLocalFields(2030, 1, 31, 12);
    // Expected texts are UTF-8 literals and go through QString::fromUtf8 before the comparison,
    // because they contain the isolate marks.
    struct Case {
        const char *name;
        std::optional<XtreamAccountInfo> account;
        bool shown;
        const char *status;
        const char *expiration;
        const char *connections;
    };
    // A status from the provider is isolated, while the blank one becomes the plain word "Unknown"
    // without marks. One case leaves out the maximum and another the active count, which covers
    // both ways the pair can be incomplete. The last case has no account at all, so even the
    // active row must not show the block.
    const Case cases[] = {
        {"a dated account with both counts", account(u"Active"_qs, expiry, false, 1, 2), true,
         "Status: \u2068Active\u2069", "Expiration: 2030-01-31", "Connections: 1 / 2 active"},
        {"a blank status, unlimited", account(u"  "_qs, std::nullopt, true, 1, std::nullopt), true, "Status: Unknown",
         "Expiration: Unlimited", ""},
        {"no expiry given", account(u"Trial"_qs, std::nullopt, false, std::nullopt, 3), true,
         "Status: \u2068Trial\u2069", "Expiration: Not provided", ""},
        {"no account information", std::nullopt, false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both records have the same kind and the second is the active one, so the account has to
        // be placed by id and not by kind or by taking the first row.
        const std::vector<SourceRow> rows = computeSourceRows(
            {.records = {record(u"src_a"_qs, SavedSourceKind::xtream), record(u"src_b"_qs, SavedSourceKind::xtream)},
             .activeSourceId = u"src_b"_qs,
             .activeAccount = c.account},
            english());
        EXPECT_FALSE(rows[0].hasAccount) << "never on a row that is not active";
        EXPECT_EQ(rows[1].hasAccount, c.shown);
        EXPECT_EQ(rows[1].accountStatus, QString::fromUtf8(c.status));
        EXPECT_EQ(rows[1].accountExpiration, QString::fromUtf8(c.expiration));
        EXPECT_EQ(rows[1].accountConnections, QString::fromUtf8(c.connections));
    }
}

// The player's own words in the account line follow the interface language; the provider's status does not.
TEST(SourceRowsTest, TheAccountLineSpeaksTheInterfaceLanguage) {
    // The only record is also the active one, so front() exists and carries the account block. The
    // text is returned as a copy, since the vector of rows is gone when the lambda ends.
    const auto expirationOf = [](const XtreamAccountInfo &info, const AppLocalizations &l10n) {
        return computeSourceRows({.records = {record(u"src_a"_qs, SavedSourceKind::xtream)},
                                  .activeSourceId = u"src_a"_qs,
                                  .activeAccount = info},
                                 l10n)
            .front()
            .accountExpiration;
    };
    const XtreamAccountInfo notProvided = account(u"Active"_qs, std::nullopt, false, std::nullopt, std::nullopt);
    const XtreamAccountInfo unlimited = account(u"Active"_qs, std::nullopt, true, std::nullopt, std::nullopt);
    const std::shared_ptr<const AppLocalizations> arabic = lookupAppLocalizations(QLocale(QLocale::Arabic));
    EXPECT_EQ(expirationOf(notProvided, *arabic), u"تاريخ الانتهاء: غير متوفر"_qs);
    EXPECT_EQ(expirationOf(unlimited, *arabic), u"تاريخ الانتهاء: غير محدود"_qs);
    // The label is Arabic, but the date keeps its year-month-day form and its Western digits.
    EXPECT_EQ(expirationOf(account(u"Active"_qs, Instant::fromLocalFields(2030, 1, 31, 12), false, 1, 2), *arabic),
              u"تاريخ الانتهاء: 2030-01-31"_qs);

    // These checks only show that the English words are gone in each language; the exact wording
    // is pinned for Arabic above.
    for (const char *code : {"fr", "es", "de", "tr", "it", "nl", "pt", "ar"}) {
        SCOPED_TRACE(code);
        const std::shared_ptr<const AppLocalizations> l10n = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
        EXPECT_FALSE(expirationOf(notProvided, *l10n).contains(u"Not provided"_qs));
        EXPECT_FALSE(expirationOf(unlimited, *l10n).contains(u"Unlimited"_qs));
    }
}

// Rows whose ids stay the same are updated through dataChanged, which lets a view keep its items;
// a changed set of ids resets the model.
TEST(SourceRowsTest, TheModelUpdatesRowsInPlaceUntilTheIdsChange) {
    SourceRowsModel model;
    SourceRowsInputs inputs{
        .records = {record(u"src_a"_qs, SavedSourceKind::xtream), record(u"src_b"_qs, SavedSourceKind::m3uFile)},
        .activeSourceId = u"src_a"_qs};
    // The first fill happens before the spies exist, so its signals are not counted.
    model.setRows(computeSourceRows(inputs, english()));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // The flag belongs to the inputs, but only the active row src_a takes it on. Row 1 comes out
    // equal to what the model already holds and must not be announced.
    inputs.isRefreshing = true;
    model.setRows(computeSourceRows(inputs, english()));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1) << "only the active row refreshes";
    // The first argument of dataChanged is the top left index, so this reads the row where the
    // change begins.
    EXPECT_EQ(changes.first().first().toModelIndex().row(), 0);
    EXPECT_TRUE(model.data(model.index(0), SourceRowsModel::IsRefreshingRole).toBool());

    // Dropping src_b leaves one id where there were two. The spy has counted since the first fill,
    // so this is the only reset so far.
    inputs.records.pop_back();
    model.setRows(computeSourceRows(inputs, english()));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

} // namespace
} // namespace nimbral
