#pragma once

#include "ingest_dump.h"
#include "support/test_files.h"
#include "support/beside_program.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// Digests of outcomes recorded from an earlier build, one "<case> <digest>" line per case in a fixture file,
// so a faster ingestion path can be held to the very results of the one it replaced.
//
//   NIMBRAL_RECORD_INGEST=1        records the digests of this build instead of checking them
//   NIMBRAL_INGEST_DUMP_DIR=<dir>  writes the dump of every case that differs into that folder, to diff it
//                                  against the same dump of the earlier build
namespace nimbral::testing {

class ExpectedDigests {
public:
    explicit ExpectedDigests(const QString &fileName)
        : m_path(testing::besideProgram(NIMBRAL_FIXTURES_DIR "/ingest") + QLatin1Char('/') + fileName),
          m_recording(std::getenv("NIMBRAL_RECORD_INGEST") != nullptr) {
        if (m_recording) return;
        for (const QByteArray &line : readFileBytes(m_path).split('\n')) {
            const qsizetype space = line.lastIndexOf(' ');
            if (space > 0) m_expected[QString::fromUtf8(line.first(space))] = line.sliced(space + 1);
        }
    }
    ~ExpectedDigests() {
        if (!m_recording) return;
        QByteArray out;
        for (const auto &[name, digest] : m_recorded)
            out += name.toUtf8() + ' ' + digest + '\n';
        writeFileBytes(m_path, out);
    }
    ExpectedDigests(const ExpectedDigests &) = delete;
    ExpectedDigests &operator=(const ExpectedDigests &) = delete;

    // `dump` gives the full text behind the digest; it is only asked for when the case differs.
    void check(const QString &caseName, const QByteArray &digest, const std::function<QString()> &dump) {
        if (m_recording) {
            m_recorded[caseName] = digest;
            return;
        }
        const auto expected = m_expected.find(caseName);
        ASSERT_NE(expected, m_expected.end()) << "no recorded outcome for " << caseName.toStdString();
        EXPECT_EQ(digest, expected->second) << caseName.toStdString();
        if (digest == expected->second) return;
        if (const char *folder = std::getenv("NIMBRAL_INGEST_DUMP_DIR")) {
            QString file = caseName;
            file.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
            writeFileBytes(QDir(QString::fromLocal8Bit(folder)).filePath(file + QStringLiteral(".dump")),
                           dump().toUtf8());
        }
    }

    bool isRecording() const { return m_recording; }

private:
    QString m_path;
    bool m_recording;
    std::map<QString, QByteArray> m_expected;
    std::map<QString, QByteArray> m_recorded;
};

// What one build of an input came to: the digest of its dump, or of the failure's description.
struct IngestOutcome {
    QByteArray digest;
    std::function<QString()> dump;
};

// `build` makes the result, `dumpInto(dump, result)` writes it; `describe` names a failure by its type and
// texts. keepText false holds only the digest and builds again when the full dump is asked for.
template <typename Build, typename DumpInto>
IngestOutcome ingestOutcome(Build build, DumpInto dumpInto, const std::function<QString(std::exception_ptr)> &describe,
                            bool keepText = true) {
    QString failure;
    try {
        auto dump = std::make_shared<IngestDump>(keepText);
        dumpInto(*dump, build());
        return {dump->digest(), [dump, build, dumpInto] {
                    if (!dump->text().isEmpty()) return dump->text();
                    IngestDump full;
                    dumpInto(full, build());
                    return full.text();
                }};
    } catch (...) {
        failure = describe(std::current_exception());
    }
    return {QCryptographicHash::hash(failure.toUtf8(), QCryptographicHash::Sha256).toHex(),
            [failure] { return failure; }};
}

} // namespace nimbral::testing
