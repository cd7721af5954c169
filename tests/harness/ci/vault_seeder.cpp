// Remembers a local M3U file as the selected source of the default vault, with its library cache, so that
// the player starts with its channels on screen. Arguments: the M3U file and the playlist's name.
// With "--generated <origin> <sources>" it remembers that many sources instead, each with a generated library
// of 100,000 channels in 500 groups, 50,000 movies and 10,000 series whose streams and artwork are under
// <origin>; the first is selected.

#include "catalogue_document_generator.h"
#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "domain/models/saved_source_record.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/storage/source_vault_storage.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using namespace nimbral;

const QString kSourceId = QStringLiteral("src_harness_seed");

SavedSourceRecord localFileRecord(const QString &sourceId, const QString &path, const QString &name) {
    SavedSourceRecord::Fields record;
    record.sourceId = sourceId;
    record.playlistName = name;
    record.kind = SavedSourceKind::m3uFile;
    record.sanitizedOriginSummary = path;
    record.localFilePath = path;
    record.createdAt = SystemClock().now();
    return SavedSourceRecord(std::move(record));
}

QCoro::Task<> seed(SourceVaultStorage &vault, QString path, QString name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the playlist file");
    const M3uParser parser;
    const PlaylistDocumentPtr document =
        parser.parseSync(QString::fromUtf8(file.readAll()), path, PlaylistSourceType::localFile, name);
    std::vector<SavedSourceRecord> records;
    records.push_back(localFileRecord(kSourceId, path, name));
    co_await vault.saveIndex(std::move(records), kSourceId);
    co_await vault.saveLibraryCache(document, kSourceId);
}

// The sources point at playlist files that do not exist: the player shows their cached libraries and
// refreshes nothing on its own.
QCoro::Task<> seedGenerated(SourceVaultStorage &vault, QString origin, int sources) {
    bench::CatalogueSize size;
    size.channelLogoBaseUrl = origin;
    size.streamBaseUrl = origin;
    size.posterBaseUrl = origin;
    size.sourceType = PlaylistSourceType::localFile;
    const PlaylistDocumentPtr document = bench::CatalogueDocumentGenerator().generate(size);
    std::vector<SavedSourceRecord> records;
    for (int i = 0; i < sources; ++i) {
        const QString id = i == 0 ? kSourceId : kSourceId + QStringLiteral("_%1").arg(i + 1);
        const QString name = QStringLiteral("Full size %1").arg(i + 1);
        records.push_back(localFileRecord(id, QStringLiteral("/nonexistent/full_size_%1.m3u").arg(i + 1), name));
        co_await vault.saveLibraryCache(document, id);
    }
    co_await vault.saveIndex(std::move(records), kSourceId);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const bool generated = argc == 4 && QByteArray(argv[1]) == "--generated";
    if (argc != 3 && !generated) {
        std::fputs("usage: harness_vault_seeder <playlist.m3u> <name> | --generated <origin> <sources>\n", stderr);
        return 2;
    }
    SafeLogger logger(std::nullopt, false);
    SourceVaultStorage vault(logger);
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        (generated ? seedGenerated(vault, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]))
                   : seed(vault, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])))
            .then(
                [&] {
                    exitCode = 0;
                    QCoreApplication::quit();
                },
                [](const std::exception &failure) {
                    std::fprintf(stderr, "seeding failed: %s\n", failure.what());
                    QCoreApplication::quit();
                });
    });
    QCoreApplication::exec();
    return exitCode;
}
