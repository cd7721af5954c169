/*
 * Reduces frame times to formatted figures by sorting a copy once and reading the percentile and
 * the maximum from it.
 */
#include "harness/sample_statistics.h"

#include <algorithm>
#include <numeric>

namespace nimbral {

namespace {

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// (count - 1) x 0.95 rounded half away from zero, in integers so that 0.95 suffers no binary rounding.
std::size_t p95Index(std::size_t count) {
    // For 20 samples this is (19 * 95 + 50) / 100 = 18, the nineteenth value. The count must be at
    // least 1, because 0 - 1 wraps round in an unsigned type.
    return ((count - 1) * 95 + 50) / 100;
}

} // namespace

SampleStatistics summarizeSamples(const std::vector<double> &samples) {
    if (samples.empty()) return {twoDecimals(0), twoDecimals(0), twoDecimals(0)};
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const double sum = std::accumulate(sorted.begin(), sorted.end(), 0.0);
    return {twoDecimals(sum / static_cast<double>(sorted.size())), twoDecimals(sorted[p95Index(sorted.size())]),
            twoDecimals(sorted.back())};
}

int64_t countSamplesAbove(const std::vector<double> &samples, double threshold) {
    return std::count_if(samples.begin(), samples.end(), [threshold](double sample) { return sample > threshold; });
}

} // namespace nimbral
