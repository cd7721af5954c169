#pragma once

#include <QStringView>

namespace nimbral {

// The adult-content keyword test and the PIN format.
class ParentalControlPolicy {
public:
    ParentalControlPolicy() = delete;

    // A keyword such as "18+", "xxx" or "adult" standing as a whole token of the trimmed text, so
    // "Adultery" and "Sussex" do not count. False for blank text.
    static bool isAdultText(QStringView text);
    // 4 to 8 ASCII digits after trimming.
    static bool isValidPinFormat(QStringView text);
};

} // namespace nimbral
