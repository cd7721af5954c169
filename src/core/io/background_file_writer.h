#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <mutex>
#include <optional>

namespace nimbral::io {

// Replaces one file atomically on a thread of its own, so the caller never waits for the disk (a flush can
// take a tenth of a second on a busy one). Writes that queue up while one is on its way collapse into the
// newest: only the latest bytes matter for a file that is rewritten whole.
class BackgroundFileWriter {
public:
    explicit BackgroundFileWriter(QString targetPath);
    // Waits for the queued write, so nothing given here is lost at exit.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    // Returns at once; the file holds these bytes (or newer ones) once waitForWrites returns.
    void write(QByteArray bytes);

    // Blocks until every write given so far has ended; the failure of the last one, none when it succeeded.
    std::optional<QString> waitForWrites();

private:
    void _drain();

    const QString m_targetPath;
    std::mutex m_mutex;
    std::optional<QByteArray> m_pending;
    bool m_draining = false;
    std::optional<QString> m_lastFailure;
    QThreadPool m_thread;
};

} // namespace nimbral::io
