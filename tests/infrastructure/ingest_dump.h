/*
 * Turns a playlist document or a parsed guide into lines of text and a SHA-256 digest over those
 * lines. document() and feed() walk the model and pass its values to small formatting helpers,
 * whose lines all go through write(). write() adds each line to the optional kept text and to a
 * byte buffer, which flush() moves into the hash. For a document the position maps must be filled
 * before the category and id indexes are written, because those print list positions in place of
 * the records. digest() covers what was written up to its call.
 */
#pragma once

#include "domain/models/playlist_document.h"
#include "infrastructure/epg/xmltv_parsed_feed.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <unordered_map>

// Every value an ingested document or guide exposes, one line each and in order, so that two builds of the
// same input can be compared field by field: texts with null and empty told apart and every unit outside
// printable ASCII escaped (unpaired surrogates included), lists in order, shared records by their position
// in the main list. The load time and the parse duration are left out; they differ from run to run.
namespace nimbral::testing {

// Nothing resets the text or the hash, so several documents or feeds dumped with one object add up
// to one text and one digest. Use a new object for each outcome that is to be compared on its own.
class IngestDump {
public:
    // keepText false: only the digest is kept, for documents too large to hold twice as text.
    explicit IngestDump(bool keepText = true) : m_keepText(keepText) {}

    // Stays empty when keepText is false. ingestOutcome takes an empty text as the sign that it
    // has to build the input again with a full dump.
    const QString &text() const { return m_text; }
    // Flushes first, since up to 1 MiB of lines may still wait in m_pending and would be missing
    // from the hash. The result is 64 lower-case hex characters.
    QByteArray digest() {
        flush();
        return m_hash.result().toHex();
    }

    void document(const PlaylistDocument &document) {
        line(u"title", document.title());
        line(u"sourceType", QString::number(static_cast<int>(document.sourceType())));
        line(u"sanitizedSourceLabel", document.sanitizedSourceLabel());
        line(u"counts", QStringLiteral("unclassified=%1 malformed=%2 duplicates=%3 categories=%4 items=%5 partial=%6")
                            .arg(document.unclassifiedLiveCount())
                            .arg(document.malformedLineCount())
                            .arg(document.duplicateRemovedCount())
                            .arg(document.totalCategories())
                            .arg(document.totalItemsAcrossSections())
                            .arg(document.hasPartialErrors()));
        for (const QString &warning : document.warnings())
            line(u"warning", warning);
        for (const auto &[section, error] : document.sectionErrors())
            line(QStringLiteral("sectionError ") + QString::number(static_cast<int>(section)), error);
        line(u"detectedXmltvUrl", document.detectedXmltvUrl());
        // Without an account no account line is written at all, so a missing account and one with
        // empty fields give different dumps.
        if (const auto &account = document.xtreamAccountInfo()) accountInfo(*account);

        // All three maps are needed before the byCategory and byId calls below, which look up
        // record pointers in them. Filling them here also drops the positions of a document dumped
        // earlier with the same object.
        positions(document.channels(), m_channelAt);
        positions(document.movies(), m_movieAt);
        positions(document.series(), m_seriesAt);
        for (const ChannelPtr &item : document.channels())
            channel(*item);
        for (const VodItemPtr &item : document.movies())
            movie(*item);
        for (const SeriesItemPtr &item : document.series())
            series(*item);

        categories(u"channelCategory", document.channelCategories());
        categories(u"movieCategory", document.movieCategories());
        categories(u"seriesCategory", document.seriesCategories());
        // The records were written in full above, so the index lines only name them by position.
        // An index that points to another record than before therefore changes the dump even when
        // the lists themselves are equal.
        byCategory(u"channelsByCategory", document.channelsByCategory(), m_channelAt);
        byCategory(u"moviesByCategory", document.moviesByCategory(), m_movieAt);
        byCategory(u"seriesByCategory", document.seriesByCategory(), m_seriesAt);
        byId(u"channelsById", document.channelsById(), m_channelAt);
        byId(u"moviesById", document.moviesById(), m_movieAt);
        byId(u"seriesById", document.seriesById(), m_seriesAt);
        // The ids come in the set's own iteration order and are not sorted here, so that order is
        // part of the digest.
        for (const QString &id : document.movieIdSet())
            line(u"movieIdSet", id);
        for (const QString &id : document.seriesIdSet())
            line(u"seriesIdSet", id);
    }

    // Needs no position maps, since the programmes are written out in full under their channel
    // key. Both channels and programsByChannelId are dereferenced unchecked, so a feed must carry
    // them even when they hold nothing.
    void feed(const XmltvParsedFeed &feed) {
        // This instant is part of the dump, so two feeds only get the same digest when both carry
        // the same one.
        line(u"fetchedAtUtc", instant(feed.fetchedAtUtc));
        line(u"programCount", QString::number(feed.programCount));
        // The map key is written besides the descriptor's own id, so a channel filed under a
        // different key shows up as a difference.
        for (const auto &[key, descriptor] : *feed.channels) {
            line(u"channel", key);
            line(u" id", descriptor.id());
            for (const QString &name : descriptor.displayNames())
                line(u" displayName", name);
            line(u" iconUrl", descriptor.iconUrl());
        }
        for (const auto &[key, programs] : *feed.programsByChannelId) {
            line(u"programmesOf", key);
            for (const EpgProgram &program : *programs) {
                line(u" id", program.id());
                line(u"  channelId", program.channelId());
                line(u"  title", program.title());
                line(u"  subtitle", program.subtitle());
                line(u"  description", program.description());
                line(u"  category", program.category());
                line(u"  language", program.language());
                line(u"  startUtc", instant(program.startUtc()));
                line(u"  endUtc", instant(program.endUtc()));
                line(u"  rawStartText", program.rawStartText());
                line(u"  rawEndText", program.rawEndText());
                line(u"  timestampSourceLabel", program.timestampSourceLabel());
            }
        }
    }

    // Any unit outside printable ASCII as \uXXXX; null and empty told apart.
    static QString quoted(const QString &value) {
        // Null gives the bare word null and an empty text gives two quotes. A text that itself
        // reads null comes out in quotes, so the three stay distinct.
        if (value.isNull()) return QStringLiteral("null");
        QString out = QStringLiteral("\"");
        for (const QChar unit : value) {
            const char16_t c = unit.unicode();
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
                out += unit;
            else
                out += QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QLatin1Char('0'));
        }
        return out + u'"';
    }

private:
    void line(QStringView name, const QString &value) { write(name.toString() + u' ' + quoted(value)); }
    // An absent value is the unquoted word none, so absent, null and empty are three different
    // outcomes in the dump.
    void line(QStringView name, const std::optional<QString> &value) {
        write(name.toString() + u' ' + (value ? quoted(*value) : QStringLiteral("none")));
    }
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit alters the dump: 0.1 is written as 0.10000000000000001.
    template <typename Number> void number(QStringView name, const std::optional<Number> &value) {
        if constexpr (std::is_floating_point_v<Number>)
            write(name.toString() + u' ' + (value ? QString::number(*value, 'g', 17) : QStringLiteral("none")));
        else
            write(name.toString() + u' ' + (value ? QString::number(*value) : QStringLiteral("none")));
    }
    // The letter keeps the UTC flag in the comparison: with micros() at 1500000 the text is
    // 1500000Z when the flag is set and 1500000L when it is not.
    static QString instant(const Instant &value) {
        return QString::number(value.micros()) + (value.isUtc() ? QStringLiteral("Z") : QStringLiteral("L"));
    }

    // The headers follow the iteration order of their container, and a record without headers adds
    // no line.
    void headers(const HttpHeaders &headers) {
        for (const auto &[name, value] : headers)
            write(QStringLiteral("  header ") + quoted(name) + u' ' + quoted(value));
    }

    void accountInfo(const XtreamAccountInfo &account) {
        line(u"account.status", account.status());
        write(QStringLiteral("account.expirationDate ") +
              (account.expirationDate() ? instant(*account.expirationDate()) : QStringLiteral("none")));
        write(QStringLiteral("account.flags ") + QString::number(account.isExpirationUnlimited()) + u' ' +
              QString::number(account.isTrial()));
        number(u"account.activeConnections", account.activeConnections());
        number(u"account.maxConnections", account.maxConnections());
        line(u"account.allowedOutputFormats", account.allowedOutputFormats().join(u'|'));
        line(u"account.serverTimezone", account.serverTimezone());
    }

    // The id line has no indent and the fields below it do, so a differing field in a diff can be
    // traced up to its record. movie() and series() follow the same layout, and episodes sit one
    // level deeper.
    void channel(const Channel &channel) {
        line(u"channel", channel.id());
        write(QStringLiteral("  number ") + QString::number(channel.number()) + QStringLiteral(" synthetic ") +
              QString::number(channel.isSynthetic()));
        line(u"  name", channel.name());
        line(u"  streamUrl", channel.streamUrl());
        line(u"  group", channel.group());
        line(u"  logoUrl", channel.logoUrl());
        line(u"  tvgId", channel.tvgId());
        line(u"  tvgName", channel.tvgName());
        line(u"  language", channel.language());
        line(u"  country", channel.country());
        headers(channel.httpHeaders());
        line(u"  normalizedName", channel.normalizedName());
        line(u"  searchText", channel.searchText());
        line(u"  monogram", channel.monogram());
    }

    void movie(const VodItem &movie) {
        line(u"movie", movie.id());
        write(QStringLiteral("  number ") + QString::number(movie.number()) + QStringLiteral(" xtream ") +
              QString::number(movie.isXtream()));
        line(u"  vodStreamId", movie.vodStreamId());
        line(u"  name", movie.name());
        line(u"  streamUrl", movie.streamUrl());
        line(u"  category", movie.category());
        line(u"  posterUrl", movie.posterUrl());
        line(u"  backdropUrl", movie.backdropUrl());
        line(u"  containerExtension", movie.containerExtension());
        line(u"  rating", movie.rating());
        line(u"  releaseYear", movie.releaseYear());
        line(u"  plot", movie.plot());
        line(u"  durationLabel", movie.durationLabel());
        line(u"  genre", movie.genre());
        headers(movie.httpHeaders());
        line(u"  normalizedName", movie.normalizedName());
        line(u"  searchText", movie.searchText());
        number(u"  numericRating", movie.numericRating());
        number(u"  numericYear", movie.numericYear());
        line(u"  displayTitle", movie.displayTitle());
        line(u"  monogram", movie.monogram());
        line(u"  formattedRating", movie.formattedRating());
        line(u"  displayYear", movie.displayYear());
    }

    void series(const SeriesItem &series) {
        line(u"series", series.id());
        write(QStringLiteral("  number ") + QString::number(series.number()) + QStringLiteral(" xtream ") +
              QString::number(series.isXtream()));
        line(u"  seriesId", series.seriesId());
        line(u"  name", series.name());
        line(u"  category", series.category());
        line(u"  posterUrl", series.posterUrl());
        line(u"  backdropUrl", series.backdropUrl());
        line(u"  plot", series.plot());
        line(u"  genre", series.genre());
        line(u"  releaseDate", series.releaseDate());
        line(u"  rating", series.rating());
        line(u"  normalizedName", series.normalizedName());
        line(u"  searchText", series.searchText());
        number(u"  numericRating", series.numericRating());
        number(u"  numericYear", series.numericYear());
        line(u"  displayTitle", series.displayTitle());
        line(u"  monogram", series.monogram());
        line(u"  formattedRating", series.formattedRating());
        line(u"  displayYear", series.displayYear());
        // An empty list adds no episode lines below, so this marker is what tells a list that
        // exists but is empty from one that is absent.
        write(QStringLiteral("  episodes ") +
              (series.sharedM3uEpisodes() ? QStringLiteral("list") : QStringLiteral("null")));
        for (const SeriesEpisode &episode : series.m3uEpisodes())
            this->episode(episode);
    }

    void episode(const SeriesEpisode &episode) {
        line(u"  episode", episode.id());
        number(u"   seasonNumber", episode.seasonNumber());
        number(u"   episodeNumber", episode.episodeNumber());
        line(u"   title", episode.title());
        line(u"   streamUrl", episode.streamUrl());
        line(u"   posterUrl", episode.posterUrl());
        line(u"   plot", episode.plot());
        line(u"   durationLabel", episode.durationLabel());
        number(u"   durationSeconds", episode.durationSeconds());
        line(u"   containerExtension", episode.containerExtension());
        // Only the presence of the technical specs is written. A change inside them leaves the
        // digest as it was.
        write(QStringLiteral("   technicalSpecs ") +
              (episode.technicalSpecs() ? QStringLiteral("some") : QStringLiteral("none")) +
              QStringLiteral(" thumbnail ") + QString::number(episode.hasExplicitThumbnail()));
        headers(episode.httpHeaders());
        line(u"   episodeCodePrefix", episode.episodeCodePrefix());
    }

    // Id and name are quoted, so spaces inside them can't run into the neighbouring fields. The
    // item count is the category's own figure and is not recounted here.
    void categories(QStringView kind, const PlaylistCategoryList &list) {
        for (const PlaylistCategoryPtr &category : list)
            write(kind.toString() + u' ' + quoted(category->id()) + u' ' + quoted(category->name()) + u' ' +
                  QString::number(category->itemCount()) + u' ' + QString::number(category->isVirtual()));
    }

    // Addresses differ from run to run, so they serve only as keys and are not printed. emplace
    // keeps the first index of a record that is listed twice: the list A, B, A gives A position 0
    // and B position 1.
    template <typename List> void positions(const List &items, std::unordered_map<const void *, qsizetype> &at) {
        at.clear();
        for (qsizetype i = 0; i < static_cast<qsizetype>(items.size()); ++i)
            at.emplace(items[static_cast<std::size_t>(i)].get(), i);
    }
    // The lookup goes by address and not by content, so an equal copy counts as not-in-list. That
    // is how the dump shows whether an index shares its records with the main list.
    static QString positionOf(const void *item, const std::unordered_map<const void *, qsizetype> &at) {
        const auto found = at.find(item);
        return found == at.end() ? QStringLiteral("not-in-list") : QString::number(found->second);
    }

    template <typename Map>
    void byCategory(QStringView kind, const Map &map, const std::unordered_map<const void *, qsizetype> &at) {
        // One line per key with the positions in list order, for example channelsByCategory
        // "News": 0 4 7. A key with an empty list still gets its line, which then ends at the
        // colon.
        for (const auto &[key, list] : map) {
            QString out = kind.toString() + u' ' + quoted(key) + u':';
            for (const auto &item : *list)
                out += u' ' + positionOf(item.get(), at);
            write(out);
        }
    }

    template <typename Map>
    void byId(QStringView kind, const Map &map, const std::unordered_map<const void *, qsizetype> &at) {
        // When several records carry the same id, the position tells which of them the index kept.
        for (const auto &[key, item] : map)
            write(kind.toString() + u' ' + quoted(key) + u' ' + positionOf(item.get(), at));
    }

    // Text and hash receive the same characters and the same line feed, so the digest equals the
    // SHA-256 of the full text in UTF-8, whether the text is kept or not.
    void write(const QString &text) {
        if (m_keepText) {
            m_text += text;
            m_text += u'\n';
        }
        m_pending += text.toUtf8();
        m_pending += '\n';
        // Hashing in batches of about 1 MiB bounds the buffer for large documents. The hash works
        // on a stream of bytes, so the place where a batch ends has no effect on the digest.
        if (m_pending.size() > (1 << 20)) flush();
    }
    void flush() {
        m_hash.addData(m_pending);
        m_pending.clear();
    }

    bool m_keepText;
    QString m_text;
    QByteArray m_pending;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // The keys are borrowed addresses that own nothing. They mean something only while the
    // document last passed to document() is alive.
    std::unordered_map<const void *, qsizetype> m_channelAt;
    std::unordered_map<const void *, qsizetype> m_movieAt;
    std::unordered_map<const void *, qsizetype> m_seriesAt;
};

} // namespace nimbral::testing
