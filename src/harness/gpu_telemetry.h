#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

namespace nimbral {

// The GPU's load as the vendor's command-line tool reports it, for the judder probe's log lines.
class GpuTelemetry {
public:
    static constexpr std::chrono::seconds timeLimit{10};
    static const QString unavailable;

    // Runs the tool without a shell and waits for it; a tool that is missing, fails or runs past the time
    // limit (it is then killed) gives "unavailable". Never fails.
    static QCoro::Task<QString> sample(QString program = QStringLiteral("nvidia-smi"));

    // The text of a finished run: four or more comma-separated fields become
    // "GPU=a% MemCtrl=b% NVDEC=c% VRAM=dMB", fewer the trimmed output; a non-zero exit "unavailable".
    static QString describe(int exitCode, const QByteArray &standardOutput);
};

} // namespace nimbral
