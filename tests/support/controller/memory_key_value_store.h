#pragma once

#include "infrastructure/storage/key_value_store.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>

namespace nimbral::testing {

// The key/value preferences in memory, with reads and writes of chosen keys failing on demand. Reads and
// writes are recorded by key, in order. A write that succeeds is reported at once; a failing one throws.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    using Value = std::variant<QString, double, QStringList>;

    // Seeds or replaces a value without recording a write.
    void put(const QString &key, Value value) { m_values[key] = std::move(value); }
    std::optional<Value> value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.count(key) != 0; }

    void failReadsOf(const QString &key) { m_failingReads.insert(key); }
    void failWritesOf(const QString &key) { m_failingWrites.insert(key); }
    void stopFailingWritesOf(const QString &key) { m_failingWrites.remove(key); }

    const QStringList &reads() const { return m_reads; }
    const QStringList &writes() const { return m_writes; }

    std::optional<QString> getString(const QString &key) override;
    std::optional<double> getNumber(const QString &key) override;
    std::optional<QStringList> getStringList(const QString &key) override;
    void setString(const QString &key, const QString &value) override;
    void setNumber(const QString &key, double value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void setWriteReport(WriteReport report) override { m_report = std::move(report); }
    std::optional<QString> finishWrites(std::chrono::milliseconds) override { return std::nullopt; }

private:
    template <typename T> std::optional<T> read(const QString &key);
    void write(const QString &key, Value value);

    std::map<QString, Value> m_values;
    QSet<QString> m_failingReads;
    QSet<QString> m_failingWrites;
    QStringList m_reads;
    QStringList m_writes;
    WriteReport m_report;
};

} // namespace nimbral::testing
