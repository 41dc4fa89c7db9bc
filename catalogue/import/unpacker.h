#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tv {

// The two unpack programs live in the program's tools folder (gtToolsPath): "7za" reads
// ZIP, 7Z and CAB, "unrar" reads RAR. The build links them to the system's programs.
QString ToolPath7za();
QString ToolPathUnrar();

// True when the program file exists; otherwise tells the user (stop icon, title
// "Entpacker-Programm") and returns false.
bool Check7za();
bool CheckUnrar();

// One unpacker call: program and arguments, no shell. `member` (empty = whole archive)
// uses "/" and comes after "--", so a name beginning with "-" or "@" is never a switch.
struct UnpackCommand {
    QString program;
    QStringList arguments;
};
UnpackCommand MakeUnpackCommand(const QString& archivePath, const QString& member,
                                const QString& destFolder);

// Runs the unpacker with the null device as input and `destFolder` as working folder
// (which must exist), waiting at most `timeoutMs` while serving the event loop.
// Success only when it ended in time with exit code 0. `stop`, asked while it waits, ends the
// unpacker at once: Stopped, and what it wrote is incomplete.
enum class UnpackRun { Done, Failed, NotStarted, Stopped };
UnpackRun RunUnpacker(const UnpackCommand& command, const QString& destFolder, int timeoutMs,
                      const std::function<bool()>& stop = {});

// What the archive's members come to unpacked, in bytes, as the unpacker lists them (one
// listing call; 7za "l -slt" gives each member's size, unrar-free's list ends with the total).
// Empty when the archive cannot be listed within `timeoutMs`: unreadable, not an archive, or
// no unpacker for it.
std::optional<qint64> ListUnpackedSize(const QString& archivePath, int timeoutMs);

// What a ZIP comes to unpacked, from its own central directory: the sizes the unpacker's
// listing would print, read without starting a program (ListUnpackedSize reads a ZIP so).
// Empty for anything this plain reading does not cover (no end record, a ZIP64 or
// self-extracting archive, a directory that does not hold up): the unpacker lists those.
std::optional<qint64> ZipDirectorySize(const QString& archivePath);

// Calls `each` with every entry of a ZIP's central directory, read here without starting a
// program: its fixed header (46 bytes, little-endian: the system it was made on at 5, the
// external attributes at 38) and its name as stored. False for anything this plain reading
// does not cover (no end record, a ZIP64 or self-extracting archive, a directory that does not
// hold up), or when `each` says so.
bool WalkZipDirectory(const QString& archivePath,
                      const std::function<bool(const char* header, const QByteArray& name)>& each);

// A member's name as an archive stores it, as the import's scan meets it once unpacked: folder
// levels separated by "/", bytes that are not valid UTF-8 read as CP850, "\" taken as a folder
// level, empty levels, "." and ".." left out (see NormaliseUnpacked).
QString UnpackedName(const QByteArray& stored);

// The archive's member files (its folders left out) as the import's scan names them once
// unpacked: folder levels separated by "/", a name that is not valid UTF-8 read as CP850, and
// "\" in a name taken as a folder level (see NormaliseUnpacked). A ZIP's central directory is
// read here; other archives are listed by their unpacker. Empty when the archive cannot be
// listed within `timeoutMs`.
std::optional<QStringList> ListMemberFiles(const QString& archivePath, int timeoutMs);
// Whether the archive's listing names an archive among its members (by its extension); none
// when it cannot be listed. A ZIP's own directory is read without its names decoded.
std::optional<bool> ListsAnArchive(const QString& archivePath, int timeoutMs);

// Whether the archive's members are encrypted (or its list is), so that it cannot be unpacked
// without a password, as 7za lists it; false when that cannot be told (unrar-free does not
// say).
bool NeedsPassword(const QString& archivePath, int timeoutMs);

// The bytes free for unpacking in the temporary folder, or -1 when that cannot be read (the
// folder is missing, for one). Tests replace the reading with SetFreeSpaceHook (none: the disk's).
qint64 FreeSpaceOfTemp();
void SetFreeSpaceHook(std::function<qint64()> hook);

// Makes what an unpacker wrote below `folder` safe to catalogue: names that are not valid
// UTF-8 are read as CP850, names holding "\" become folders (never "." or ".."), symbolic
// links are removed unfollowed, files get read and write permission for the user and
// folders full access for the user.
void NormaliseUnpacked(const QString& folder);

// The entry below `folder` named by `relative` ("/" or "\" separated), each element found
// as spelled or else without regard to case; empty when an element is missing, a link, or
// "." / "..".
QString ResolveNoCase(const QString& folder, const QString& relative);

// Deletes a folder tree, but only one that lies inside the temporary folder.
bool RemoveTempTree(const QString& folder);

} // namespace tv
