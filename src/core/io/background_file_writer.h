#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace nimbral::io {

// Replaces one file atomically on a thread of its own, so the caller never waits for the disk (a flush can
// take a tenth of a second on a busy one). Writes that queue up while one is on its way collapse into the
// newest: only the latest bytes matter for a file that is rewritten whole.
class BackgroundFileWriter {
public:
    // Told on the writer's thread after each write: none when it landed, else why it failed.
    using WriteReport = std::function<void(std::optional<QString> failure)>;

    explicit BackgroundFileWriter(QString targetPath, WriteReport report = {});
    // Waits for the queued write, so nothing given here is lost at exit.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    // Returns at once; the file holds these bytes (or newer ones) once waitForWrites returns.
    void write(QByteArray bytes);

    // Blocks until every write given so far has ended; the failure of the last one, none when it succeeded.
    std::optional<QString> waitForWrites();
    // The same for at most `limit`: false when a write is still under way then.
    bool waitForWrites(std::chrono::milliseconds limit);
    // The failure of the last write that ended; none when it succeeded or none has ended yet.
    std::optional<QString> lastFailure();

private:
    void _drain();

    const QString m_targetPath;
    const WriteReport m_report;
    std::mutex m_mutex;
    std::optional<QByteArray> m_pending;
    bool m_draining = false;
    std::optional<QString> m_lastFailure;
    QThreadPool m_thread;
};

} // namespace nimbral::io
