/*
 * Keeps preferences in a map of variants, with the typed getters going through read and the
 * setters through write. Both note the key before anything can throw, so failed attempts appear in
 * the records too. Seeding and inspecting with put, value and contains bypasses the records and
 * the chosen failures.
 */
#include "support/controller/memory_key_value_store.h"

namespace nimbral::testing {

std::optional<MemoryKeyValueStore::Value> MemoryKeyValueStore::value(const QString &key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return std::nullopt;
    return found->second;
}

template <typename T> std::optional<T> MemoryKeyValueStore::read(const QString &key) {
    m_reads.append(key);
    if (m_failingReads.contains(key)) throw KeyValueStoreError(QStringLiteral("read failed: ") + key);
    const auto found = m_values.find(key);
    if (found == m_values.end()) return std::nullopt;
    // A missing key gives an empty optional, but a value of another type throws: after setNumber
    // on a key, getString on it fails.
    if (const T *typed = std::get_if<T>(&found->second)) return *typed;
    throw KeyValueStoreError(QStringLiteral("wrong type: ") + key);
}

void MemoryKeyValueStore::write(const QString &key, Value value) {
    m_writes.append(key);
    // Throwing before the assignment keeps the old value in place and sends no report.
    if (m_failingWrites.contains(key)) throw KeyValueStoreError(QStringLiteral("write failed: ") + key);
    m_values[key] = std::move(value);
    // An empty optional reports success; until a report is set, writes are silent.
    if (m_report) m_report(std::nullopt);
}

std::optional<QString> MemoryKeyValueStore::getString(const QString &key) {
    return read<QString>(key);
}

std::optional<double> MemoryKeyValueStore::getNumber(const QString &key) {
    return read<double>(key);
}

std::optional<QStringList> MemoryKeyValueStore::getStringList(const QString &key) {
    return read<QStringList>(key);
}

void MemoryKeyValueStore::setString(const QString &key, const QString &value) {
    write(key, value);
}

void MemoryKeyValueStore::setNumber(const QString &key, double value) {
    write(key, value);
}

void MemoryKeyValueStore::setStringList(const QString &key, const QStringList &value) {
    write(key, value);
}

} // namespace nimbral::testing
