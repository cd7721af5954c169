#pragma once

#include "core/io/background_file_writer.h"
#include "core/json/json.h"
#include "infrastructure/storage/key_value_store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace nimbral {

// The key/value preferences as one JSON object in "key_value_preferences.json" beside the vault: members
// in first-write order, holding texts, numbers and lists of texts. The file is read at the first use and
// kept in memory. A write changes memory at once and replaces the whole file atomically (mode 0600) in the
// background, so a click that records a preference never waits for the disk; a write that fails leaves the
// old file, and the next one writes everything again. A missing file, and a file that is not a JSON object,
// read as an empty store; the latter is replaced at the next write.
class JsonFileKeyValueStore final : public KeyValueStore {
public:
    static QString fileName() { return QStringLiteral("key_value_preferences.json"); }
    // The file in the application's data directory of this process.
    static QString defaultFilePath();

    // Touches no file.
    explicit JsonFileKeyValueStore(QString filePath);

    const QString &filePath() const { return m_filePath; }

    // Blocks until the file holds every value set so far; the last write's failure, none when it succeeded.
    std::optional<QString> waitForWrites() { return m_writer.waitForWrites(); }

    std::optional<QString> getString(const QString &key) override;
    std::optional<double> getNumber(const QString &key) override;
    std::optional<QStringList> getStringList(const QString &key) override;

    void setString(const QString &key, const QString &value) override;
    void setNumber(const QString &key, double value) override;
    void setStringList(const QString &key, const QStringList &value) override;

private:
    // The stored value, or null when the key is absent; reads the file on first use.
    const json::Json *_find(const QString &key);
    const json::Json &_values();
    void _write(const QString &key, json::Json value);
    [[noreturn]] void _throwWrongType(const QString &key, const char *expected) const;

    QString m_filePath;
    std::optional<json::Json> m_values; // none until the file has been read
    io::BackgroundFileWriter m_writer;
};

} // namespace nimbral
