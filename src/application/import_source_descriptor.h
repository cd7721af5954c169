#pragma once

#include "domain/models/xtream_credentials.h"

#include <QString>
#include <optional>

namespace nimbral {

enum class ImportSourceKind { localFile, remoteUrl, xtream };

// Everything needed to run an import again: refreshing and retrying re-run it.
struct ImportSourceDescriptor {
    ImportSourceKind kind = ImportSourceKind::remoteUrl;
    QString existingSourceId;            // the saved-source id the import writes under
    std::optional<QString> playlistName; // M3U: the given name until the import succeeds, then the resolved one
    bool rememberOnDevice = false;
    bool wasAutoDetectedXtream = false;
    std::optional<QString> filePath;                // localFile only, as given
    std::optional<QString> url;                     // remoteUrl only, as given (untrimmed)
    std::optional<XtreamCredentials> credentials{}; // xtream only
};

} // namespace nimbral
