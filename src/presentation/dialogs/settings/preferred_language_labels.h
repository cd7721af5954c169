#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace nimbral {

// One entry of the track-language drop-downs: the stored value and its label, the same in every language.
struct PreferredLanguageLabel {
    QStringView value;
    QStringView label;
};

// In drop-down order, which is also the order the normalisation tries them in.
const std::array<PreferredLanguageLabel, 13> &preferredLanguageLabels();

// The stored value whose entry a drop-down shows for a stored preference: the trimmed, lower-cased text
// when it is a stored value, else the first value whose language it matches, else "" (automatic). Only
// the shown entry follows; the preference itself stays as stored.
QString normalizeLanguageValue(QStringView stored);

} // namespace nimbral
