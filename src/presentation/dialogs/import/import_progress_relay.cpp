/*
 * Keeps one process-wide table of progress sinks by number, so a callback that carries just the
 * number looks its sink up on each call and does nothing once that number is released.
 */
#include "presentation/dialogs/import/import_progress_relay.h"

#include <unordered_map>

namespace nimbral::import_progress_relay {

namespace {

struct Sinks {
    int lastNumber = 0;
    std::unordered_map<int, std::function<void(ImportPhase, const QString &)>> byNumber;
};

Sinks &sinks() {
    static Sinks instance;
    return instance;
}

} // namespace

int registerSink(std::function<void(ImportPhase phase, const QString &detail)> sink) {
    Sinks &all = sinks();
    // Counts from 1 and only goes up, so a late callback for released number 1 can't reach the
    // newer sink 2.
    const int number = ++all.lastNumber;
    all.byNumber.emplace(number, std::move(sink));
    return number;
}

void release(int number) {
    sinks().byNumber.erase(number);
}

ImportProgress forwarderTo(int number) {
    return [number](ImportPhase phase, const QString &detail) {
        const auto found = sinks().byNumber.find(number);
        if (found == sinks().byNumber.end()) return;
        // The sink may release itself.
        const auto sink = found->second;
        sink(phase, detail);
    };
}

} // namespace nimbral::import_progress_relay
