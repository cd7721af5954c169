#pragma once

#include "domain/models/saved_source_record.h"
#include "domain/models/saved_source_secret.h"
#include "domain/models/xtream_stream_format.h"

#include <QString>
#include <optional>

namespace nimbral {

// What the M3U import dialog starts with: empty for a new playlist, the saved values when editing one.
struct ImportPrefill {
    std::optional<QString> playlistName{};
    std::optional<QString> m3uUrl{};
    std::optional<QString> filePath{};
    std::optional<QString> xmltvUrl{};
    bool rememberOnDevice = true;
    bool isEditing = false;

    friend bool operator==(const ImportPrefill &, const ImportPrefill &) = default;
};

// What the Xtream sign-in dialog starts with.
struct XtreamLoginPrefill {
    std::optional<QString> playlistName{};
    std::optional<QString> serverUrl{};
    std::optional<QString> username{};
    std::optional<QString> password{};
    XtreamStreamFormat streamFormat = XtreamStreamFormat::mpegTs;
    bool rememberOnDevice = true;
    bool isEditing = false;

    friend bool operator==(const XtreamLoginPrefill &, const XtreamLoginPrefill &) = default;
};

// The last account signed in to, which a new account starts from.
struct LastXtreamAccount {
    std::optional<QString> serverUrl{};
    std::optional<QString> username{};
    XtreamStreamFormat streamFormat = XtreamStreamFormat::mpegTs;
};

ImportPrefill importPrefill(const std::optional<SavedSourceRecord> &record,
                            const std::optional<SavedSourceSecret> &secret);

// A source being edited never falls back to the last account, and the password only ever comes from the
// source's own secret.
XtreamLoginPrefill xtreamPrefill(const std::optional<SavedSourceRecord> &record,
                                 const std::optional<SavedSourceSecret> &secret, const LastXtreamAccount &last);

} // namespace nimbral
