// The replies of an Xtream account through the login check and the library build. Input: the account
// reply, then live categories, live streams, movie categories, movies, series categories and series,
// separated by "%%" lines.

#include "../core/json/json_event_log.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "fuzz_support.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

using namespace nimbral;

namespace {

const QString kServer = QStringLiteral("http://provider.example.test:8080");

// Both an empty account part and a refused reply give no account, and the library is then built
// without one. Other exceptions pass on to the catch in the entry point.
std::optional<XtreamAccountInfo> accountFrom(const QString &reply) {
    if (reply.isEmpty()) return std::nullopt;
    try {
        return XtreamClient::parseAccountAuthResponse(reply);
    } catch (const XtreamException &) {
        return std::nullopt;
    }
}

// The pre-check the client runs on each catalogue body; its verdicts are XtreamExceptions.
void precheck(const QString &body) {
    // The verdict is dropped on purpose: the same body goes on to the parsers and the builder
    // whether or not the check refuses it.
    try {
        (void)XtreamClient::_validateCatalogPayloadSummary(body, QStringLiteral("Catalogue"));
    } catch (const XtreamException &) {
    }
}

// Checks one kind of item against its categories. It is a template because the three item lists
// have different element types; the section name serves only as the message when a category check
// fails.
template <typename Items>
void checkSection(const Items &items, const PlaylistCategoryList &categories, QStringView addressPrefix,
                  const char *section) {
    const QString name = QString::fromLatin1(section);
    int64_t number = 0;
    for (const auto &item : items) {
        // Numbers run 1, 2, 3 in list order. The counter is raised before the comparison, so a
        // dropped duplicate or malformed entry must leave no gap among the items kept.
        NIMBRAL_FUZZ_CHECK(item->number() == ++number, item->id());
        NIMBRAL_FUZZ_CHECK(!item->name().isEmpty(), item->id());
        // The address check is compiled only for item types that have streamUrl(), so the same
        // template also takes items without one.
        if constexpr (requires { item->streamUrl(); })
            NIMBRAL_FUZZ_CHECK(item->streamUrl().startsWith(addressPrefix), item->streamUrl());
    }
    // The test for an empty list comes first because front() on an empty list is undefined.
    NIMBRAL_FUZZ_CHECK(!categories.empty() && categories.front()->id() == u"__all__", name);
    NIMBRAL_FUZZ_CHECK(categories.front()->itemCount() == static_cast<int64_t>(items.size()), name);
    // Virtual categories are left out of the sum, since they list items that other categories hold
    // too. The rest must share out the items exactly: 3 items as 2 in one category and 1 in
    // another add up to 3, while an item held by two categories would make 4.
    int64_t shared = 0;
    for (const PlaylistCategoryPtr &category : categories)
        if (!category->isVirtual()) shared += category->itemCount();
    NIMBRAL_FUZZ_CHECK(shared == static_cast<int64_t>(items.size()), name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    // Part 0 is the account reply and parts 1 to 6 are the catalogue bodies. The code below reads
    // up to parts[6], so it depends on getting seven parts however few separators the input has.
    const QStringList parts = fuzz::sectionsOf(fuzz::textOf(data, size), 7);
    try {
        std::size_t listed = 0;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            // The fast reader of catalogue lists accepts and reports exactly what the parser does.
            const std::string utf8 = text::toUtf8(parts[i]).toStdString();
            NIMBRAL_FUZZ_CHECK(testing::parsedByReader(utf8) == testing::parsedByNlohmann(utf8), parts[i]);
            // Each body goes through the category reader, item lists included. Unlike the
            // pre-check, the two calls below have no catch of their own, so a std::exception from
            // either ends in the failed check at the bottom.
            precheck(parts[i]);
            (void)XtreamClient::_parseCategoriesMap(parts[i]);
            // The even parts 2, 4 and 6 are the live streams, movies and series. Category lists
            // stay out of the total, which is compared with the built document later.
            if (i % 2 == 0) listed += XtreamClient::_decodeJsonList(parts[i]).size();
        }

        XtreamLibraryInputs inputs;
        inputs.accountInfo = accountFrom(parts[0]);
        inputs.serverUrl = kServer;
        inputs.title = QString();
        inputs.liveCategoriesBody = parts[1];
        inputs.liveStreamsBody = parts[2];
        inputs.vodCategoriesBody = parts[3];
        inputs.vodStreamsBody = parts[4];
        inputs.seriesCategoriesBody = parts[5];
        inputs.seriesBody = parts[6];
        inputs.username = QStringLiteral("fuzz user");
        inputs.password = QStringLiteral("pa/ss");
        inputs.hostSummary = QStringLiteral("provider.example.test");
        // The monotonic time stands still and the wall clock is fixed, so the result for an input
        // does not depend on when it is run.
        inputs.monotonicNow = [] { return std::chrono::steady_clock::time_point(); };
        inputs.clock = std::make_shared<const FakeClock>(Instant::fromUtcFields(2025, 3, 30, 6, 30));
        const PlaylistDocumentPtr document = XtreamLibraryBuilder::buildFullLibraryDocumentSync(std::move(inputs));
        NIMBRAL_FUZZ_CHECK(document != nullptr, QString());

        // Every element of the three item lists is accepted, a duplicate id or a malformed entry.
        const std::size_t accounted = document->channels().size() + document->movies().size() +
                                      document->series().size() +
                                      static_cast<std::size_t>(document->duplicateRemovedCount()) +
                                      static_cast<std::size_t>(document->malformedLineCount());
        // With 10 elements listed, 7 items kept, 2 duplicates and 1 malformed entry account for
        // all of them. A sum of 9 would mean that one was lost without being counted.
        NIMBRAL_FUZZ_CHECK(accounted == listed,
                           QStringLiteral("%1 accounted for, %2 listed").arg(accounted).arg(listed));
        // An index keyed by id holds a repeated id once, so it would be smaller than its list if
        // two items shared an id.
        NIMBRAL_FUZZ_CHECK(document->channelsById().size() == document->channels().size(), QString());
        NIMBRAL_FUZZ_CHECK(document->moviesById().size() == document->movies().size(), QString());
        NIMBRAL_FUZZ_CHECK(document->seriesById().size() == document->series().size(), QString());

        // The password "pa/ss" must appear with its slash encoded, or it would split into two path
        // segments and shift the rest of the address.
        const QString credentials = QStringLiteral("/fuzz%20user/pa%2Fss/");
        checkSection(document->channels(), document->channelCategories(),
                     kServer + QStringLiteral("/live") + credentials, "live");
        checkSection(document->movies(), document->movieCategories(), kServer + QStringLiteral("/movie") + credentials,
                     "movies");
        checkSection(document->series(), document->seriesCategories(), kServer, "series");
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
