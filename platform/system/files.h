#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <ctime>

namespace tv {

// File names on Linux are bytes. Text that comes from a name keeps every byte that is not
// valid UTF-8 as one lone surrogate U+DC80..U+DCFF, so the name turns back into the very
// same bytes. Qt's own file classes do not know this escape: open such names through
// ToFsPath and the standard library, as the functions here do.
std::filesystem::path ToFsPath(const QString& path);
QString FromFsPath(const std::filesystem::path& path);
// True when `text` holds such an escaped byte: a name no Qt class and no stored text can
// carry as it is.
bool HasUndecodableBytes(const QString& text);
// `text` for the user's eyes: each escaped byte shown as U+FFFD.
QString ShownName(const QString& text);

// One entry of a folder listing.
struct FolderEntry {
    QString name;          // the entry's own name
    QString path;          // the folder, "/" and the name
    bool isFolder = false; // a real folder; a link to a folder is not one
    bool isLink = false;   // a symbolic link (never followed)
    bool isFile = false;   // a regular file; a device, a pipe or a socket is none
    qint64 size = 0;       // size in bytes of a regular file; -1 when the listing skipped sizes
                           // or the entry is no regular file
};

// Whether a listing reads each regular file's size, which takes a look at every file: a walk
// that only looks for certain names skips it.
enum class FolderSizes { Read, Skip };

// Whether the name `a` comes before `b` in a folder listing: without regard to case, and
// names that differ only in case by their code units.
bool ListedBefore(const QString& a, const QString& b);

// Lists one folder, sorted by name without regard to case. Every entry is listed whatever
// bytes its name holds; symbolic links are listed as links and never followed. On failure
// `errorNumber` (when given) gets the system's error number.
bool ListFolder(const QString& folder, std::vector<FolderEntry>& entries, QString* error = nullptr,
                FolderSizes sizes = FolderSizes::Read, int* errorNumber = nullptr);

// Walks a folder tree depth-first, each folder before its contents, entries in ListFolder
// order; links are reported but never entered. `visit` returns false to stop the walk.
// Returns false when a folder could not be read or the walk was stopped.
bool WalkFolder(const QString& folder, const std::function<bool(const FolderEntry&)>& visit,
                QString* error = nullptr);

// True when the path exists and is a folder (or a link to one).
bool IsFolder(const QString& path);
// True when the path exists and is not a folder (a link is followed).
bool IsFile(const QString& path);

// Opens `path` for reading without waiting for a writer, and only when it is a regular file: a
// pipe or a device under a file's name would otherwise hold the read, and whatever waits for
// it, forever. The open descriptor (closed on exec), or -1 when the file cannot be opened or is
// no regular file; `regular` (if given) then tells the two apart.
int OpenRegularFd(const QString& path, bool* regular = nullptr);

// The start of a regular file and its size.
struct FileHead {
    QByteArray bytes;
    qint64 size = -1;
};
// Reads the first `bytes` bytes of the regular file at `path` (fewer when it is shorter), as
// OpenRegularFd opens it. Where this process already holds the file open, under this or another
// of its names (the catalogue's engine), it reads through that handle: one opened and closed
// here would drop every lock this process holds on the file, which the engine would not know.
// False when the file cannot be read or is no regular file; `regular` then tells the two apart.
bool ReadFileHead(const QString& path, qint64 bytes, FileHead* head, bool* regular = nullptr);

// Whether this process holds the file at `path` open, under any of its names: a handle of its
// own on it must then stay open until that one is closed.
bool HeldOpenHere(const QString& path);

// What tells one file under a name from another put there since (a copy renamed onto it, or
// the file written anew in place): its inode, and its size and the times of its last change.
// Read without opening the file: a close of it could drop the locks this process holds on it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;
    bool operator==(const FileIdentity& o) const;
};
std::optional<FileIdentity> IdentityOf(const QString& path);

// The bytes this user may still write on the file system that holds `path` (a file or a
// folder); -1 when it cannot be told (a path that does not exist, for one). Asked of the file
// system directly: a look up of the path's mount reads the whole mount table each time.
qint64 FreeBytesAt(const QString& path);

// Creates a folder and the folders above it that are missing.
bool CreateFolder(const QString& path, QString* error = nullptr);

// Deletes a file, a link (never what it points to) or a folder with everything below it;
// links inside the folder are removed, not followed. A path that does not exist is no error.
bool DeletePath(const QString& path, QString* error = nullptr);

// Moves or renames a file or folder. Fails, touching nothing, when the target exists.
bool MovePath(const QString& from, const QString& to, QString* error = nullptr);

} // namespace tv
