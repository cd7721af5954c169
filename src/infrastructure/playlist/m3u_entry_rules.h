#pragma once

#include "core/uri/uri.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace nimbral {

// The per-entry rules of M3uParser in the form its parse loop uses: views in and out, so an entry costs
// allocations only for the texts its record keeps. M3uParser's static rule functions wrap these.
class M3uEntryRules {
public:
    // What a group name says about its entries; worked out once per distinct group.
    struct GroupSigns {
        bool series = false;
        bool movie = false;
    };

    // The address against which relative stream lines resolve; parsed once per parse.
    class BaseAddress {
    public:
        explicit BaseAddress(std::optional<QStringView> baseUrl);
        const Uri *usable() const { return m_usable ? &*m_uri : nullptr; }
        bool isGiven() const { return m_given; }

    private:
        std::optional<Uri> m_uri;
        bool m_given = false;
        bool m_usable = false;
    };

    // An entry's metadata. Views point into the #EXTINF line or the pending group text and are trimmed;
    // an empty view is an absent value. The logo is the raw candidate, not yet checked.
    struct MetadataView {
        QStringView name;  // never empty
        QString ownedName; // the text behind `name` when it is made up rather than read from the line
        QStringView tvgName;
        QStringView logo;
        QStringView group;
        QStringView tvgId;
        QStringView type;
        QStringView language;
        QStringView country;
        bool namedByPosition = false; // the name is made of the entry's position in the playlist
    };

    // The verdict on one entry. Views point into the metadata, the lower-cased path or fixed texts.
    struct Verdict {
        M3uParser::EntryKind kind = M3uParser::EntryKind::liveTv;
        QStringView group;
        QStringView seriesTitle;  // series only
        QStringView episodeTitle; // series only
        std::optional<int64_t> seasonNumber;
        std::optional<int64_t> episodeNumber;
        QStringView extension; // empty: none
    };

    static GroupSigns groupSigns(QStringView group);

    static MetadataView readMetadata(std::optional<QStringView> line, std::optional<QStringView> pendingGroup,
                                     int64_t placeholderNumber, QStringView address);
    static std::optional<QString> normalizeLogo(QStringView value);
    // The same check without a copy: the trimmed logo address, or an empty view when it is no web address.
    static QStringView logoView(QStringView value);

    // An address line: the stream address and the text after the first "|" (the header suffix).
    struct Address {
        QStringView url;    // into the line, or into `resolved`
        QString resolved;   // set when a relative address was resolved against the base
        QStringView suffix; // empty when there is none
    };

    // None when the line holds no playable address. Also writes the lower-cased parsed path of the address
    // into lowerPath.
    static std::optional<Address> readAddress(QStringView line, const BaseAddress &base, QString &lowerPath);
    // The "|" suffix's name=value pairs on top of `headers`.
    static void readPipeHeaders(QStringView suffix, HttpHeaders &headers);

    // readAddress with the headers: the pending ones, then those of the suffix.
    static std::optional<M3uParser::ParsedStreamUrl> readAddressLine(QStringView line, const HttpHeaders &pending,
                                                                     const BaseAddress &base, QString &lowerPath);

    // signs are those of metadata.group.
    static Verdict classify(const MetadataView &metadata, QStringView lowerPath, GroupSigns signs);

    static QStringView extensionOf(QStringView lowerCasePath);
};

} // namespace nimbral
