#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace nimbral {

// Average, 95th percentile and maximum of one measurement window's frame times in milliseconds, each
// formatted with two decimals ("0.00" for no samples).
struct SampleStatistics {
    QString average;
    QString p95;
    QString maximum;
};

// The 95th percentile is the element of the ascending order at (count - 1) x 0.95, rounded half away
// from zero. The samples are left as they are.
SampleStatistics summarizeSamples(const std::vector<double> &samples);

// Samples strictly above the threshold.
int64_t countSamplesAbove(const std::vector<double> &samples, double threshold);

} // namespace nimbral
