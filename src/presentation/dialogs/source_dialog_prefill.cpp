/*
 * Builds the starting values for the playlist import and Xtream sign-in forms by copying from a
 * saved record and its secret. The two are independent: either may be absent, and fields without a
 * source keep the defaults of the struct.
 */
#include "presentation/dialogs/source_dialog_prefill.h"

namespace nimbral {

ImportPrefill importPrefill(const std::optional<SavedSourceRecord> &record,
                            const std::optional<SavedSourceSecret> &secret) {
    ImportPrefill prefill;
    if (record) {
        prefill.playlistName = record->playlistName();
        prefill.filePath = record->localFilePath();
        prefill.rememberOnDevice = record->rememberOnDevice();
        // Only a record makes this an edit; a secret alone fills the addresses.
        prefill.isEditing = true;
    }
    if (secret) {
        prefill.m3uUrl = secret->remoteM3uUrl();
        prefill.xmltvUrl = secret->xmltvUrl();
    }
    return prefill;
}

XtreamLoginPrefill xtreamPrefill(const std::optional<SavedSourceRecord> &record,
                                 const std::optional<SavedSourceSecret> &secret, const LastXtreamAccount &last) {
    XtreamLoginPrefill prefill;
    if (secret) {
        prefill.serverUrl = secret->xtreamServerUrl();
        prefill.username = secret->xtreamUsername();
        prefill.password = secret->xtreamPassword();
    }
    if (!record) {
        if (!prefill.serverUrl) prefill.serverUrl = last.serverUrl;
        if (!prefill.username) prefill.username = last.username;
        prefill.streamFormat = last.streamFormat;
        return prefill;
    }
    // From here a source is being edited, so a missing secret leaves server and username empty.
    prefill.playlistName = record->playlistName();
    prefill.streamFormat = record->preferredFormat();
    prefill.rememberOnDevice = record->rememberOnDevice();
    prefill.isEditing = true;
    return prefill;
}

} // namespace nimbral
