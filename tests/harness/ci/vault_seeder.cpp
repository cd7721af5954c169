// Remembers a local M3U file as the selected source of the default vault, with its library cache, so that
// the player starts with its channels on screen. Arguments: the M3U file and the playlist's name.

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
#include <exception>
#include <vector>

namespace {

using namespace nimbral;

const QString kSourceId = QStringLiteral("src_harness_seed");

QCoro::Task<> seed(SourceVaultStorage &vault, QString path, QString name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the playlist file");
    const M3uParser parser;
    const PlaylistDocumentPtr document =
        parser.parseSync(QString::fromUtf8(file.readAll()), path, PlaylistSourceType::localFile, name);
    SavedSourceRecord::Fields record;
    record.sourceId = kSourceId;
    record.playlistName = name;
    record.kind = SavedSourceKind::m3uFile;
    record.sanitizedOriginSummary = path;
    record.localFilePath = path;
    record.createdAt = SystemClock().now();
    std::vector<SavedSourceRecord> records;
    records.emplace_back(std::move(record));
    co_await vault.saveIndex(std::move(records), kSourceId);
    co_await vault.saveLibraryCache(document, kSourceId);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        std::fputs("usage: harness_vault_seeder <playlist.m3u> <name>\n", stderr);
        return 2;
    }
    SafeLogger logger(std::nullopt, false);
    SourceVaultStorage vault(logger);
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        seed(vault, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]))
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
