/*
 * Starts JSON reports with their time stamp and writes finished values to disk through an atomic
 * write, so readers meet no half-written report.
 */
#include "harness/json_output.h"

#include "core/io/atomic_write.h"

namespace nimbral {

json::Json timedJsonReport(const Instant &now) {
    json::Json report = json::Json::object();
    report["verifiedAt"] = json::fromText(now.toUtc().toIso());
    return report;
}

void writeJsonOutput(const QString &directory, const QString &fileName, const json::Json &value) {
    io::writeFileAtomically(directory + u'/' + fileName, json::dumpIndented(value));
}

} // namespace nimbral
