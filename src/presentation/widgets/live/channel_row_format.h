#pragma once

#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QString>
#include <cstdint>

namespace nimbral {

// The channel number padded with "0" to four digits; longer numbers stay as they are.
QString formatChannelNumber(int64_t number);

// The height of every channel row at a text scale: 72 × the scale clamped to 1.0–1.5, within 72–102.
double channelRowExtent(double textScale);

struct ChannelSecondLine {
    QString text;
    bool isNowPlaying = false; // drawn in the accent colour
    QString nowLabel;          // the words before the title, drawn apart so that they can give way to it
};

// "Now:" and the title of the first programme in the schedule's order that airs at `nowUtc` (start
// inclusive, end exclusive), else the channel's group.
ChannelSecondLine channelSecondLine(const AppLocalizations &l10n, const Channel &channel,
                                    const ChannelEpgSchedule *schedule, const Instant &nowUtc);

// How a row is drawn in its state; the playing look wins over the guide selection.
struct ChannelRowLook {
    QColor background;
    QColor border;
    QColor numberColor;
    int nameWeight = 400;
    QColor guideGlyphColor; // accent for the selected guide channel, playing or not
};

ChannelRowLook channelRowLook(bool isPlaying, bool isGuideSelected);

// What the list area shows when no channel is listed.
enum class ChannelListEmptyState { none, search, category };

// The search message only for a query with something besides white space; else the category message.
ChannelListEmptyState channelListEmptyState(bool hasChannels, const QString &searchQuery);

} // namespace nimbral
