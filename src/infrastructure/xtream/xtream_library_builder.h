#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "domain/models/channel.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_document.h"
#include "domain/models/xtream_account_info.h"
#include "domain/models/xtream_stream_format.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

// Everything one library build reads, handed to the worker by value.
struct XtreamLibraryInputs {
    // Stored in the document; its allowed output formats can override the preferred live extension.
    // None when the account could not be checked: the preferred extension is used and the document
    // carries no account information.
    std::optional<XtreamAccountInfo> accountInfo;
    QString serverUrl; // the normalised server address
    QString title;     // may be empty
    // Raw catalogue replies; "[]" for a request that failed.
    QString liveCategoriesBody = QStringLiteral("[]");
    QString liveStreamsBody = QStringLiteral("[]");
    QString vodCategoriesBody = QStringLiteral("[]");
    QString vodStreamsBody = QStringLiteral("[]");
    QString seriesCategoriesBody = QStringLiteral("[]");
    QString seriesBody = QStringLiteral("[]");
    QString username; // trimmed
    QString password; // trimmed
    XtreamStreamFormat preferredFormat = XtreamStreamFormat::mpegTs;
    QString hostSummary; // free of credentials
    SectionErrors sectionErrors;
    std::function<std::chrono::steady_clock::time_point()> monotonicNow; // null: the steady clock
    std::shared_ptr<const Clock> clock;                                  // null: the system clock
};

// Turns the replies of an Xtream account into a PlaylistDocument. Pure: no log, no file, no global state,
// so it runs on a background worker. Provider data never makes it fail.
class XtreamLibraryBuilder {
public:
    static constexpr QStringView kTmdbImageBaseUrl = u"https://image.tmdb.org";

    static PlaylistDocumentPtr buildFullLibraryDocumentSync(XtreamLibraryInputs inputs);

    // "All" (and "Favorites" when asked), then the server's categories that hold items in server order,
    // then the other categories in order of first use. Categories are keyed by name.
    static PlaylistCategoryListPtr _buildOrderedCategoryList(const OrderedMap<QString, int64_t> &itemCountsByCategory,
                                                             bool includeFavorites,
                                                             const QStringList &serverCategoryNames,
                                                             int64_t totalItemCount);

    // An http(s) artwork address, a TMDB address for a bare image path, or none.
    static std::optional<QString> _normalizeLogo(const std::optional<QString> &raw, QStringView tmdbSize = u"w500");

    // Backdrop addresses from a list, a JSON-list text, a comma-separated text or one address; the poster's
    // own artwork left out; https first when there are several. `raw` null means no value.
    static QStringList _extractBackdropUrls(const json::Json *raw, const std::optional<QString> &posterUrl);

    // The provider's stream id of a live channel, from its id or from its stream address.
    static std::optional<QString> extractXtreamStreamId(const Channel &channel);

    // What every stream address of one kind ("live", "movie", "series") starts with: the trimmed server
    // address without one trailing "/", the kind, then the trimmed user name and password percent-encoded
    // as URI components, each followed by "/". The stream id and its extension complete the address.
    static QString streamAddressPrefix(QStringView serverUrl, QStringView kind, QStringView username,
                                       QStringView password);
};

} // namespace nimbral
