#pragma once

#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/xtream_credentials.h"

#include <QString>
#include <optional>

namespace nimbral::testing {

class PlayerControllerPeer;

// An account on the loopback address that nothing answers.
XtreamCredentials loopbackCredentials(const QString &username = QStringLiteral("user"));
// A remembered record named "Saved " + id.
SavedSourceRecord savedRecord(const QString &id, SavedSourceKind kind = SavedSourceKind::xtream,
                              std::optional<QString> localFilePath = std::nullopt, bool rememberOnDevice = true);
// The secret of loopbackCredentials().
SavedSourceSecret xtreamSecret(const QString &id);
// The saved-source activation as far as the restore and the refresh rely on it: an Xtream record with
// usable credentials becomes the active descriptor and account. For PlayerControllerPeer::hydrate.
void hydrateXtream(PlayerControllerPeer &controller, const SavedSourceRecord &record, const SavedSourceSecret &secret);

} // namespace nimbral::testing
