// A channel guide reply of the Xtream player API ("get_simple_data_table" or "get_short_epg").

#include "fuzz_support.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "infrastructure/xtream/xtream_short_guide.h"

#include <chrono>
#include <cstdint>
#include <exception>

using namespace nimbral;

namespace {

// The same fixed moment is given to the reader and used for the cut-off in the check. With two
// different times, a programme near the limit could be kept by one and refused by the other.
const Instant kNow = Instant::fromUtcFields(2025, 3, 30, 6, 30);

void checkGuide(const EpgProgramList &programs) {
    NIMBRAL_FUZZ_CHECK(static_cast<qsizetype>(programs.size()) <= XtreamShortGuide::kMaxPrograms, QString());
    const Instant cutOff = kNow - XtreamShortGuide::kEndedCutOff;
    const EpgProgram *previous = nullptr;
    for (const EpgProgram &program : programs) {
        NIMBRAL_FUZZ_CHECK(!program.title().isEmpty() && !program.channelId().isEmpty(), program.id());
        // Both comparisons are strict: a programme of no length fails, and so does one that ended
        // exactly at the cut-off.
        NIMBRAL_FUZZ_CHECK(program.startUtc() < program.endUtc() && program.endUtc() > cutOff, program.id());
        if (previous) {
            // Programmes are in order of start. Two neighbours may start together, but only under
            // different titles.
            NIMBRAL_FUZZ_CHECK(!(program.startUtc() < previous->startUtc()), program.id());
            NIMBRAL_FUZZ_CHECK(!(program.startUtc() == previous->startUtc() && program.title() == previous->title()),
                               program.id());
        }
        // A pointer to the element is enough, as the list is not changed while the loop runs.
        previous = &program;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::useFixedTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const QString body = fuzz::textOf(data, size);
    try {
        const EpgProgramListPtr programs =
            XtreamShortGuide::parseXtreamEpgResponseSync(QStringLiteral("news.one"), body, kNow);
        // Even a reply without programmes must give a list, which is dereferenced next.
        NIMBRAL_FUZZ_CHECK(programs != nullptr, QString());
        checkGuide(*programs);
    } catch (const XtreamException &) {
        // The reader's own verdict on a reply that is no JSON.
    } catch (const std::exception &e) {
        NIMBRAL_FUZZ_CHECK(false, QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
