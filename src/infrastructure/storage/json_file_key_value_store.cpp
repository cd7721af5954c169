/*
 * Keeps named preferences in memory as one JSON object and mirrors it to a file. The first access
 * loads the file, and later reads are answered from that copy. Each set hands the whole document
 * to the writer, and a failure the writer reports reaches the report callback later, not the
 * setter's caller. finishWrites waits for the file, so it is the call to make before the process
 * ends. No lock guards the members, so calls on one store must not overlap.
 */
#include "infrastructure/storage/json_file_key_value_store.h"

#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "infrastructure/storage/data_root.h"
#include "infrastructure/storage/source_vault_storage.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace nimbral {

QString JsonFileKeyValueStore::defaultFilePath() {
    return DataLocations::forProcess().appDirectory + QLatin1Char('/') + fileName();
}

JsonFileKeyValueStore::JsonFileKeyValueStore(QString filePath)
    : m_filePath(std::move(filePath)),
      m_writer(m_filePath, [context = m_reportContext.get(), this](std::optional<QString> failure) {
          // Queued, so the report runs in the context object's thread whichever thread the writer
          // calls from; destroying the context drops reports still pending.
          QMetaObject::invokeMethod(
              context,
              [this, failure = std::move(failure)] {
                  if (m_report) m_report(failure);
              },
              Qt::QueuedConnection);
      }) {}

JsonFileKeyValueStore::~JsonFileKeyValueStore() = default;

const json::Json &JsonFileKeyValueStore::_values() {
    if (m_values) return *m_values;
    if (!m_leftoverRemoved) {
        // No write of this run has begun before the first read.
        (void)::unlink(QFile::encodeName(io::temporarySiblingPath(m_filePath)).constData());
        m_leftoverRemoved = true;
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = SourceVaultStorage::_readRegularFile(m_filePath);
    } catch (const io::FileSystemException &failure) {
        // Not cached: a later call tries the file again.
        throw KeyValueStoreError(QStringLiteral("Cannot read the preferences: ") + failure.toString());
    }
    json::ParseResult parsed = bytes ? json::parse(*bytes) : json::ParseResult{};
    // Text that does not parse, or parses to something other than an object, such as [1], counts
    // as an empty store and is cached as one.
    m_values = parsed.ok() && parsed.value.is_object() ? std::move(parsed.value) : json::Json::object();
    return *m_values;
}

// The result points into the cached values, so it must not be kept across a _write, which replaces
// them.
const json::Json *JsonFileKeyValueStore::_find(const QString &key) {
    return json::member(_values(), json::keyOf(key));
}

void JsonFileKeyValueStore::_throwWrongType(const QString &key, const char *expected) const {
    throw KeyValueStoreError(QStringLiteral("The preference \"") + key + QStringLiteral("\" is not ") +
                             QLatin1String(expected));
}

std::optional<QString> JsonFileKeyValueStore::getString(const QString &key) {
    const json::Json *value = _find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) _throwWrongType(key, "a text");
    return json::readText(*value);
}

std::optional<double> JsonFileKeyValueStore::getNumber(const QString &key) {
    const json::Json *value = _find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number()) _throwWrongType(key, "a number");
    return json::readDouble(*value);
}

std::optional<QStringList> JsonFileKeyValueStore::getStringList(const QString &key) {
    const json::Json *value = _find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) _throwWrongType(key, "a list of texts");
    QStringList texts;
    for (const json::Json &element : *value) {
        // One element of another type fails the whole list: ["a", 1] throws instead of giving "a".
        if (!element.is_string()) _throwWrongType(key, "a list of texts");
        texts.append(*json::readText(element));
    }
    return texts;
}

void JsonFileKeyValueStore::_write(const QString &key, json::Json value) {
    // The change is made on a copy that becomes current last, so an exception while dumping or
    // handing over leaves the old values in place.
    json::Json next = _values();
    next[json::keyOf(key)] = std::move(value); // an existing member keeps its place
    m_writer.write(json::dump(next));
    m_values = std::move(next);
}

std::optional<QString> JsonFileKeyValueStore::finishWrites(std::chrono::milliseconds limit) {
    // Both waits share one deadline: with a limit of 500 ms and 300 spent on the first, the second
    // gets about 200.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    const QString unfinished =
        QStringLiteral("The preferences were still being written after %1 ms").arg(limit.count());
    if (!m_writer.waitForWrites(left())) return unfinished;
    // A failed write gets one more try with the current values, which hold every earlier change
    // too; if none were loaded there is nothing to write.
    if (m_writer.lastFailure() && m_values) {
        m_writer.write(json::dump(*m_values));
        if (!m_writer.waitForWrites(left())) return unfinished;
    }
    return m_writer.lastFailure();
}

void JsonFileKeyValueStore::setString(const QString &key, const QString &value) {
    _write(key, json::fromText(value));
}

void JsonFileKeyValueStore::setNumber(const QString &key, double value) {
    _write(key, value);
}

void JsonFileKeyValueStore::setStringList(const QString &key, const QStringList &value) {
    json::Json texts = json::Json::array();
    for (const QString &text : value)
        texts.push_back(json::fromText(text));
    _write(key, std::move(texts));
}

} // namespace nimbral
