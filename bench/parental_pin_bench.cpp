// Time of one parental PIN check.
//
//   parental_pin_bench     a check against a stored verifier (one derivation at the stored count), making a
//                          verifier, and Qt's own PBKDF2 at the same count for comparison
//
// The PIN dialog checks on the UI thread and a PIN change derives twice, so one derivation must stay well
// under 100 ms on one core; run it with the machine loaded to see the margin.

#include "domain/models/parental_pin.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <benchmark/benchmark.h>

namespace {

using nimbral::ParentalPin;

void BM_VerifyPin(benchmark::State &state) {
    const QString stored = ParentalPin::hash(u"2468");
    bool rightPin = true;
    for (auto _ : state) {
        // Right and wrong entries alternate; both cost one derivation.
        benchmark::DoNotOptimize(ParentalPin::verify(stored, rightPin ? u"2468" : u"2469"));
        rightPin = !rightPin;
    }
}
BENCHMARK(BM_VerifyPin)->Unit(benchmark::kMillisecond);

void BM_HashPin(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ParentalPin::hash(u"13572468"));
}
BENCHMARK(BM_HashPin)->Unit(benchmark::kMillisecond);

void BM_QtPbkdf2AtTheSameCount(benchmark::State &state) {
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "2468", salt, ParentalPin::kIterations, 32));
    }
}
BENCHMARK(BM_QtPbkdf2AtTheSameCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
