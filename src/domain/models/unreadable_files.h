#pragma once

#include <QString>

namespace nimbral {

// Why the remembered files cannot be read, when the cause lies outside their content and the user can mend it,
// and what the user acts on to mend it.
struct UnreadableFiles {
    enum class Remedy {
        restrictKeyFile,    // the key file is open to others or shut to its owner: make it readable only by them
        putBackKeyFile,     // something else stands where the key file was (a link, a folder, a file of the wrong size)
        takeBackKeyFile,    // the key file belongs to another user, as a run of the player as root leaves it
        sealedByAnotherKey, // the files open with another key file than this one
        grantAccess,        // a data folder or saved file this user may not read
        freeDataFolder,     // the data folder cannot be created or written to
        other,
    };

    // The vault's own words, naming paths; logged, and shown as they are.
    QString reason;
    Remedy remedy = Remedy::other;
    // The file or folder the remedy acts on.
    QString path;
    // The key file at `path` was written by this run because none was there.
    bool keyFileNew = false;

    bool operator==(const UnreadableFiles &) const = default;
};

} // namespace nimbral
