#include "archivedir.h"

#include "filetype.h"
#include "platform/system/files.h"
#include "unpacker.h"

#include <QScopeGuard>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {

// The library gives names in the character set of the calling thread's locale: in UTF-8 a
// name the archive stores as Unicode (7Z, RAR, a ZIP flagged UTF-8) comes as UTF-8, and a name
// stored as plain bytes comes as those bytes, as the unpackers write them to the disk.
locale_t Utf8Locale()
{
    static const locale_t utf8 = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(nullptr));
    }();
    return utf8;
}

// The formats read as the unpacker reads them: 7za opens a ZIP, 7Z or CAB by its extension
// first; unrar-free is libarchive with every format, so a RAR is read as it reads one (a ZIP's
// end record near its end included).
void SupportFormatOf(archive* a, const QString& archivePath)
{
    const QString ext = FileExtension(archivePath);
    if (ext == QLatin1String("ZIP")) archive_read_support_format_zip(a);
    else if (ext == QLatin1String("7Z")) archive_read_support_format_7zip(a);
    else if (ext == QLatin1String("CAB")) archive_read_support_format_cab(a);
    else archive_read_support_format_all(a);
    archive_read_support_filter_none(a);
}

// A stored name of folder levels only ("A/", "./") names a folder, as the unpackers take it.
bool NamesFolder(const QByteArray& stored, const QString& path)
{
    return path.isEmpty() || stored.endsWith('/') || stored.endsWith('\\');
}

// Calls `each` with every entry's header, in the archive's order, the archive at hand so that
// its data can be read; false when the library cannot read the archive to its end, or when
// `each` says so.
bool WalkWithLibrary(const QString& archivePath, const std::function<bool(archive*, archive_entry*)>& each)
{
    // A pipe or a device under an archive's name would hold the read.
    const int fd = OpenRegularFd(archivePath);
    if (fd < 0) return false;
    const locale_t utf8 = Utf8Locale();
    const locale_t before = utf8 ? uselocale(utf8) : locale_t(nullptr);
    archive* a = archive_read_new();
    const auto done = qScopeGuard([&] {
        if (a) archive_read_free(a);
        ::close(fd);
        if (before) uselocale(before);
    });
    if (!a) return false;
    SupportFormatOf(a, archivePath);
    if (archive_read_open_fd(a, fd, 65536) != ARCHIVE_OK) return false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) return true;
        // A warning (a name that does not convert, say) leaves the name unknown.
        if (r != ARCHIVE_OK || !archive_entry_pathname(entry)) return false;
        // The caller may serve the window's events: in the thread's own locale.
        if (before) uselocale(before);
        const bool goOn = each(a, entry);
        if (before) uselocale(utf8);
        if (!goOn) return false;
    }
}

} // namespace

std::optional<std::vector<ArchiveMember>> ReadArchiveDirectory(const QString& archivePath,
                                                               const std::function<bool()>& goOn)
{
    std::vector<ArchiveMember> members;
    // A directory of tens of thousands of members takes a good part of a second.
    bool stopped = false;
    size_t entries = 0;
    const auto between = [&goOn, &stopped](size_t count) {
        stopped = stopped || (count % 512 == 0 && goOn && !goOn());
        return !stopped;
    };
    // Most archives of a collection are ZIPs, and its own plain reading of the central
    // directory is the quickest (the library reads each member's local header too).
    if (FileExtension(archivePath) == QLatin1String("ZIP") &&
        WalkZipDirectory(archivePath, [&](const char* header, const QByteArray& stored) {
            if (!between(++entries)) return false;
            const QString path = UnpackedName(stored);
            if (NamesFolder(stored, path)) return true;
            // Made on a Unix system: the file type in the upper half of the attributes.
            const bool madeOnUnix = quint8(header[5]) == 3;
            const quint32 mode = qFromLittleEndian<quint32>(header + 38) >> 16;
            members.push_back({path, stored, !madeOnUnix || (mode & S_IFMT) == 0 || (mode & S_IFMT) == S_IFREG});
            return true;
        }))
        return members;
    members.clear();
    if (stopped) return std::nullopt;
    entries = 0;
    if (!WalkWithLibrary(archivePath, [&](archive*, archive_entry* entry) {
            if (!between(++entries)) return false;
            const mode_t type = archive_entry_filetype(entry);
            const QByteArray stored(archive_entry_pathname(entry));
            const QString path = UnpackedName(stored);
            if (type != AE_IFDIR && !NamesFolder(stored, path))
                members.push_back({path, stored, type == 0 || type == AE_IFREG});
            return true;
        }))
        return std::nullopt;
    return members;
}

std::optional<QHash<QByteArray, QByteArray>> ReadMemberHeads(const QString& archivePath, const QSet<QByteArray>& stored,
                                                             int count)
{
    QHash<QByteArray, QByteArray> heads;
    bool failed = false;
    const bool walked = WalkWithLibrary(archivePath, [&](archive* a, archive_entry* entry) {
        const QByteArray name(archive_entry_pathname(entry));
        if (!stored.contains(name) || heads.contains(name)) return true;
        QByteArray bytes(count, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < count) {
            const la_ssize_t n = archive_read_data(a, bytes.data() + got, size_t(count - got));
            if (n == 0) break;
            if (n > 0) {
                got += n;
                continue;
            }
            // A warning or a retry concerns this member alone.
            if (n == ARCHIVE_WARN || n == ARCHIVE_RETRY) return true;
            // Any other failure leaves the library's state of the archive undefined: it still
            // hands out the next header, and reading that member's data can crash.
            failed = true;
            return false;
        }
        bytes.truncate(got);
        heads.insert(name, bytes);
        return heads.size() < stored.size();
    });
    // Stopped early only when every member asked for was read.
    if (failed || (!walked && heads.size() < stored.size())) return std::nullopt;
    return heads;
}

} // namespace tv
