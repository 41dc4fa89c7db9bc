#pragma once

#include <QByteArray>
#include <QString>

namespace tv {

// What opening a large catalogue costs before its first read, some tenths of a second at a
// million files: the engine's start, which lays out its page caches for the file, and the key
// derived for the file. The program knows at its start which catalogue it will open, and
// starts both here on a thread of its own while its windows are being made; the opening then
// takes them ready (TakePreparedOpening).
void PrepareOpening(const QString& path, const QByteArray& passphrase);

// Waits, with the windows painting, for a preparation still running (every opening does, so
// that no other start of the engine runs beside it), and gives the key it derived when it was
// made for `path` with `passphrase` and the file there is still the one it was derived from.
// False when none was, or for another file or key, or the file was replaced or changed since:
// the opening then does the work itself.
bool TakePreparedOpening(const QString& path, const QByteArray& passphrase, QByteArray* fileKey);

// The engine started for the file at `path` (its page caches laid out for a file of its size)
// and, side by side on two threads, the key derived for it from `passphrase`.
QByteArray StartEngineForFile(const QString& path, const QByteArray& passphrase);

} // namespace tv
