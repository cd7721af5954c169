#pragma once

#include "core/io/background_file_writer.h"
#include "core/json/json.h"
#include "infrastructure/storage/key_value_store.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nimbral {

// The key/value preferences as one JSON object in "key_value_preferences.json" beside the vault: members
// in first-write order, holding texts, numbers and lists of texts. The file is read at the first use and
// kept in memory. A write changes memory at once and replaces the whole file atomically (mode 0600) in the
// background, so a click that records a preference never waits for the disk; a write that fails leaves the
// old file, is told to the write report, and the next one writes everything again. A missing file, and a file that
// is not a JSON object, read as an empty store; the latter is replaced at the next write. The first read removes
// the ".tmp" sibling that a write cut short or failed in an earlier run left beside the file.
class JsonFileKeyValueStore final : public KeyValueStore {
public:
    static QString fileName() { return QStringLiteral("key_value_preferences.json"); }
    // The file in the application's data directory of this process.
    static QString defaultFilePath();

    // Touches no file. Made on the UI thread, where it reports.
    explicit JsonFileKeyValueStore(QString filePath);
    ~JsonFileKeyValueStore() override;

    const QString &filePath() const { return m_filePath; }

    // Blocks until the file holds every value set so far; the last write's failure, none when it succeeded.
    std::optional<QString> waitForWrites() { return m_writer.waitForWrites(); }

    std::optional<QString> getString(const QString &key) override;
    std::optional<double> getNumber(const QString &key) override;
    std::optional<QStringList> getStringList(const QString &key) override;

    void setString(const QString &key, const QString &value) override;
    void setNumber(const QString &key, double value) override;
    void setStringList(const QString &key, const QStringList &value) override;

    void setWriteReport(WriteReport report) override { m_report = std::move(report); }
    std::optional<QString> finishWrites(std::chrono::milliseconds limit) override;

private:
    // The stored value, or null when the key is absent; reads the file on first use.
    const json::Json *_find(const QString &key);
    const json::Json &_values();
    void _write(const QString &key, json::Json value);
    [[noreturn]] void _throwWrongType(const QString &key, const char *expected) const;

    QString m_filePath;
    std::optional<json::Json> m_values; // none until the file has been read
    bool m_leftoverRemoved = false;
    WriteReport m_report;
    // The writer's reports are handed to the UI thread through it; going before the writer, it outlives its thread.
    std::unique_ptr<QObject> m_reportContext = std::make_unique<QObject>();
    io::BackgroundFileWriter m_writer;
};

} // namespace nimbral
