#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace nimbral {

class AppLocalizations;

// The prompt's header: as the catalogue gives it in Arabic, upper case in every other language.
QString formatUpNextKicker(const AppLocalizations &l10n);

// The trimmed address when it is an http or https one (exact prefixes) outside the placeholder domain.
std::optional<QString> resolvedNextEpisodeThumbnailUrl(const std::optional<QString> &address);

// Full cards need a normal stage of at least 460 x 260; the picture-in-picture window always has mini cards.
bool isFullUpNextCard(bool desktopPip, double stageWidth, double stageHeight);

// The thumbnail's size for the stage, none without an address or where the card has no room for one.
std::optional<QSize> resolveUpNextThumbnailSize(bool desktopPip, double stageWidth, double stageHeight, bool hasAddress,
                                                double textScale);

struct CardWidthRange {
    double minimum = 0;
    double maximum = 0;

    bool operator==(const CardWidthRange &) const = default;
};

// How wide a full card may be: the prompt is capped at 780 x s, the countdown card at 820 x s.
CardWidthRange fullCardWidthRange(double stageWidth, double textScale, bool countdown);

// The full countdown card keeps one row from 560 x s on; below it stacks its buttons under the text.
bool isCountdownWide(double stageWidth, double textScale);

} // namespace nimbral
