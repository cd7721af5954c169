/*
 * Runs whole-file replacements one after another on a single pool thread. write() leaves the
 * newest bytes in m_pending and starts a drain only when none is running; the drain goes on taking
 * bytes until it finds none. m_mutex guards the pending bytes, the draining flag and the last
 * failure, but is released during the disk write and the report.
 */
#include "core/io/background_file_writer.h"

#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"

#include <algorithm>
#include <climits>

namespace nimbral::io {

BackgroundFileWriter::BackgroundFileWriter(QString targetPath, WriteReport report)
    : m_targetPath(std::move(targetPath)), m_report(std::move(report)) {
    m_thread.setMaxThreadCount(1);
}

BackgroundFileWriter::~BackgroundFileWriter() {
    m_thread.waitForDone();
}

void BackgroundFileWriter::write(QByteArray bytes) {
    const std::lock_guard lock(m_mutex);
    m_pending = std::move(bytes);
    if (m_draining) return; // the running drain takes the newest bytes next
    m_draining = true;
    m_thread.start([this] { _drain(); });
}

void BackgroundFileWriter::_drain() {
    for (;;) {
        QByteArray bytes;
        {
            const std::lock_guard lock(m_mutex);
            // Finding nothing and clearing the flag happen under one lock. Otherwise a write() in
            // between would count on this drain and its bytes would stay unwritten.
            if (!m_pending) {
                m_draining = false;
                return;
            }
            bytes = std::move(*m_pending);
            m_pending.reset();
        }
        std::optional<QString> failure;
        try {
            writeFileAtomically(m_targetPath, bytes);
        } catch (const FileSystemException &error) {
            failure = error.toString();
        } catch (const std::exception &error) { // no memory for the write: the thread must not end the process
            failure = QString::fromUtf8(error.what());
        }
        {
            const std::lock_guard lock(m_mutex);
            m_lastFailure = failure;
        }
        if (m_report) m_report(std::move(failure));
    }
}

std::optional<QString> BackgroundFileWriter::waitForWrites() {
    m_thread.waitForDone();
    return lastFailure();
}

bool BackgroundFileWriter::waitForWrites(std::chrono::milliseconds limit) {
    // waitForDone takes an int, so a longer limit is capped rather than wrapped round.
    return m_thread.waitForDone(static_cast<int>(std::min<std::chrono::milliseconds::rep>(limit.count(), INT_MAX)));
}

std::optional<QString> BackgroundFileWriter::lastFailure() {
    const std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

} // namespace nimbral::io
