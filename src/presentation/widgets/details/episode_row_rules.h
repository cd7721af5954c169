#pragma once

#include "domain/models/continue_watching_entry.h"

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtQmlIntegration>

namespace nimbral {

class ArtworkCache;

// How an episode row lays out at the width inside its card.
struct EpisodeRowLayout {
    Q_GADGET
    QML_VALUE_TYPE(episodeRowLayout)
    Q_PROPERTY(bool compact MEMBER compact CONSTANT)
    Q_PROPERTY(int thumbnailWidth MEMBER thumbnailWidth CONSTANT)
    Q_PROPERTY(int thumbnailHeight MEMBER thumbnailHeight CONSTANT)
    Q_PROPERTY(int gap MEMBER gap CONSTANT)

public:
    bool compact = false;
    int thumbnailWidth = 124;
    int thumbnailHeight = 70;
    int gap = 14; // between the still and the text column

    bool operator==(const EpisodeRowLayout &) const = default;
};

namespace EpisodeRowRules {

// Every row takes this height, its 4 px above and below included, so the list never measures one.
inline constexpr int kRowExtent = 98;
// Stills are decoded at this width whatever their source size.
inline constexpr int kThumbnailDecodeWidth = 280;

// Compact below 460 px inside the card.
EpisodeRowLayout layout(double innerWidth);

// The bar's value for saved progress: 0.35 when the duration is unknown (below 1 s).
double progressValue(const ContinueWatchingEntry &entry);

// A still is fetched only from an address that begins with "http://" or "https://" as written (lower
// case) and lies outside the benchmark's placeholder domain.
bool isLoadableThumbnail(QStringView address);

struct ImageSource {
    QString source; // an image://art source, or "" for the slate
    bool cached = false;
};
// The still's source: the trimmed address when it can be loaded; the cache, when given, says whether it is
// decoded already.
ImageSource thumbnailSource(const std::optional<QString> &address, const ArtworkCache *cache);

} // namespace EpisodeRowRules
} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::EpisodeRowLayout)
