#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that a crash or a failure can never leave half done: readers see the old content or
// the new one. Paths use "/" as separator. Directories made here get mode 0700, files 0600.
namespace nimbral::io {

// The sibling that receives the bytes before the rename: the target's full path plus ".tmp".
QString temporarySiblingPath(const QString &targetPath);

// Creates the directory and every missing parent. Throws FileSystemException, for instance when a
// regular file stands where a directory should be.
void createDirectories(const QString &directoryPath);

// Creates the parent directories, writes every byte to the ".tmp" sibling (replacing what it held),
// flushes it to disk, then renames it onto the target in one step. Throws FileSystemException with the
// system's error text; the old target is then untouched and the ".tmp" may stay behind.
// Two writes of the same target must not run at the same time: they share the ".tmp" name.
void writeFileAtomically(const QString &targetPath, const QByteArray &bytes);

// The two halves of writeFileAtomically, so the slow one (writing and flushing) can run on a worker while
// the rename stays where the caller decides the write still counts. Same errors; the first half leaves
// the target untouched.
void writeTemporarySibling(const QString &targetPath, const QByteArray &bytes);
void replaceWithTemporarySibling(const QString &targetPath);

// replaceWithTemporarySibling in its two steps, for a caller whose rename must happen on its own thread: the
// rename (same errors), then the flush of the target's directory, which waits for the disk and so belongs on
// a worker. A directory that refuses the flush changes nothing: the rename already stands.
void renameTemporarySibling(const QString &targetPath);
void syncParentDirectory(const QString &targetPath);

} // namespace nimbral::io
