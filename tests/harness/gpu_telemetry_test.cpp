/*
 * Checks the GPU reading in two layers: describe() alone on fixed output and exit codes, then
 * sample() with a real process, whose output must come back in the same form.
 */
#include "harness/gpu_telemetry.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::runTask;

TEST(GpuTelemetryTest, DescribesTheToolsOutputByItsFieldCountAndExitCode) {
    struct Case {
        const char *name;
        int exitCode;
        QByteArray output;
        const char *expected;
    };
    // The first row splits at its commas into 37, 12, 5 and 2048 once the blanks are trimmed. With
    // fewer than four fields the trimmed text itself is the result, and a non-zero exit code
    // outweighs well-formed output.
    const Case cases[] = {
        {"four fields", 0, " 37, 12 ,5,2048 \n", "GPU=37% MemCtrl=12% NVDEC=5% VRAM=2048MB"},
        {"five fields use the first four", 0, "1,2,3,4,5", "GPU=1% MemCtrl=2% NVDEC=3% VRAM=4MB"},
        {"blank fields stay blank", 0, " , ,, ", "GPU=% MemCtrl=% NVDEC=% VRAM=MB"},
        {"three fields give the trimmed output", 0, "  37, 12, 5\n", "37, 12, 5"},
        {"empty output", 0, "\n", ""},
        {"a failed run", 1, "1,2,3,4", "unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GpuTelemetry::describe(c.exitCode, c.output), QString::fromLatin1(c.expected));
    }
}

// A script in a temporary folder stands in for the tool; it prints its arguments' count into the output
// so that a wrong argument list shows.
QString writeTool(const QTemporaryDir &folder, const QByteArray &body) {
    // The name is fixed, so each call replaces the script of the case before.
    const QString path = folder.filePath(QStringLiteral("gpu-tool"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    // Closing writes out the buffered script before anything tries to run it.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(GpuTelemetryTest, RunsTheToolWithItsQueryAndGivesUnavailableWhenItFailsOrIsMissing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char *name;
        QByteArray body;
        const char *expected;
    };
    // On wrong arguments the script still exits with 0 but prints a single field, so that text
    // comes back and shows in the failure.
    const Case cases[] = {
        {"the query as two arguments",
         "[ \"$1\" = \"--query-gpu=utilization.gpu,utilization.memory,utilization.decoder,memory.used\" ] && "
         "[ \"$2\" = \"--format=csv,noheader,nounits\" ] && [ $# -eq 2 ] && echo '41, 7, 3, 1024' && exit 0\n"
         "echo wrong arguments; exit 0\n",
         "GPU=41% MemCtrl=7% NVDEC=3% VRAM=1024MB"},
        {"a non-zero exit", "echo '1, 2, 3, 4'; exit 9\n", "unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runTask(GpuTelemetry::sample(writeTool(folder, c.body))), QString::fromLatin1(c.expected));
    }
    // A tool that cannot be started gives the same word as one that fails.
    EXPECT_EQ(runTask(GpuTelemetry::sample(folder.filePath(QStringLiteral("no-such-tool")))),
              QStringLiteral("unavailable"));
}

} // namespace
} // namespace nimbral
