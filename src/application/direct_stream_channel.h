#pragma once

#include "domain/models/channel.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

// The channel of a typed-in address. Its id is "direct_" + the stable hash of the trimmed address in
// decimal, the same in every run, since recent channels keep it; without a usable title it is named after
// the address's host summary.
ChannelPtr directStreamChannel(QStringView address, const std::optional<QString> &customTitle, const QString &group);

} // namespace nimbral
