// Playlist text as a server or a file delivers it, through the whole M3U parse, from text and from bytes.

#include "../infrastructure/ingest_dump.h"
#include "fuzz_support.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_text_decoder.h"

#include <cstdint>
#include <exception>

using namespace nimbral;

namespace {

const QString kBaseUrl = QStringLiteral("http://lists.example.test/sub/playlist.m3u");

void checkDocument(const PlaylistDocument &document, QStringView text) {
    // Every entry, duplicate and malformed count goes back to a line of its own.
    const int64_t lineCount = text.count(u'\n') + 1;
    int64_t episodeCount = 0;
    for (const SeriesItemPtr &series : document.series()) {
        NIMBRAL_FUZZ_CHECK(!series->m3uEpisodes().empty(), series->name());
        episodeCount += static_cast<int64_t>(series->m3uEpisodes().size());
    }
    const auto entryCount = static_cast<int64_t>(document.channels().size() + document.movies().size()) + episodeCount;
    NIMBRAL_FUZZ_CHECK(entryCount > 0, QString());
    NIMBRAL_FUZZ_CHECK(entryCount + document.duplicateRemovedCount() + document.malformedLineCount() <= lineCount,
                       QStringLiteral("%1 entries, %2 duplicates, %3 malformed, %4 lines")
                           .arg(entryCount)
                           .arg(document.duplicateRemovedCount())
                           .arg(document.malformedLineCount())
                           .arg(lineCount));
    NIMBRAL_FUZZ_CHECK(document.unclassifiedLiveCount() <= static_cast<int64_t>(document.channels().size()), QString());

    // Numbers follow acceptance in each section; names and addresses are never empty.
    int64_t number = 0;
    for (const ChannelPtr &channel : document.channels()) {
        NIMBRAL_FUZZ_CHECK(channel->number() == ++number, channel->name());
        NIMBRAL_FUZZ_CHECK(!channel->name().isEmpty() && !channel->streamUrl().isEmpty(), channel->id());
    }
    number = 0;
    for (const VodItemPtr &movie : document.movies()) {
        NIMBRAL_FUZZ_CHECK(movie->number() == ++number, movie->name());
        NIMBRAL_FUZZ_CHECK(!movie->name().isEmpty() && !movie->streamUrl().isEmpty(), movie->id());
    }

    // The "All" entry counts the section, and the real categories share out the same items.
    const auto checkSection = [](const PlaylistCategoryList &categories, std::size_t total, const QString &section) {
        NIMBRAL_FUZZ_CHECK(!categories.empty() && categories.front()->id() == u"__all__", section);
        NIMBRAL_FUZZ_CHECK(categories.front()->itemCount() == static_cast<int64_t>(total), section);
        int64_t shared = 0;
        for (const PlaylistCategoryPtr &category : categories) {
            if (category->isVirtual()) continue;
            NIMBRAL_FUZZ_CHECK(category->itemCount() > 0, category->name());
            shared += category->itemCount();
        }
        NIMBRAL_FUZZ_CHECK(shared == static_cast<int64_t>(total), section);
    };
    checkSection(document.channelCategories(), document.channels().size(), QStringLiteral("live"));
    checkSection(document.movieCategories(), document.movies().size(), QStringLiteral("movies"));
    checkSection(document.seriesCategories(), document.series().size(), QStringLiteral("series"));
}

// The document's dump, or the failure's kind.
template <typename Parse> QString outcomeOf(Parse parse) {
    try {
        testing::IngestDump dump;
        dump.document(*parse());
        return dump.text();
    } catch (const M3uParseException &e) {
        return QStringLiteral("failure %1").arg(static_cast<int>(e.kind()));
    }
}

// The bytes parsed as bytes, in windows of a few lines and in pieces, give what they give decoded first.
void checkBytesParse(const QByteArray &bytes) {
    static const M3uParser parser;
    const QString fromText = outcomeOf([&] {
        return parser.parseSync(PlaylistTextDecoder::decodeWhole(bytes), QStringLiteral("fuzz"),
                                PlaylistSourceType::remoteUrl, QStringLiteral("t"), kBaseUrl);
    });
    const QString fromBytes = outcomeOf([&] {
        return parser.parseBytesSync(bytes, QStringLiteral("fuzz"), PlaylistSourceType::remoteUrl, QStringLiteral("t"),
                                     kBaseUrl, 64);
    });
    NIMBRAL_FUZZ_CHECK(fromText == fromBytes,
                       QStringLiteral("bytes:\n") + fromBytes + QStringLiteral("\ntext:\n") + fromText);
    // Read in pieces of a few lines on several threads, the same.
    const QString inPieces = outcomeOf([&] {
        return parser.parseBytesSync(bytes, QStringLiteral("fuzz"), PlaylistSourceType::remoteUrl, QStringLiteral("t"),
                                     kBaseUrl, 64, 48);
    });
    NIMBRAL_FUZZ_CHECK(fromText == inPieces,
                       QStringLiteral("pieces:\n") + inPieces + QStringLiteral("\ntext:\n") + fromText);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QString text = fuzz::textOf(data, size);
    static const M3uParser parser;
    try {
        const PlaylistDocumentPtr document = parser.parseSync(
            text, QStringLiteral("fuzz"), PlaylistSourceType::remoteUrl, QStringLiteral("t"), kBaseUrl);
        NIMBRAL_FUZZ_CHECK(document != nullptr, QString());
        checkDocument(*document, text);
    } catch (const M3uParseException &) {
        // The parser's own verdict on text that is no playlist.
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    checkBytesParse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
