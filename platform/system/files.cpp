#include "files.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
int validSequenceLength(const std::string& s, size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;      // no overlong forms
        else if (b0 == 0xED) hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        else if (b0 == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (i + size_t(len) > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (int k = 2; k < len; ++k)
        if (!isContinuation(static_cast<unsigned char>(s[i + size_t(k)]))) return 0;
    return len;
}

QString errorText(const QString& path, const std::error_code& ec)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(ec.message().c_str());
}

// The error of the system call that just failed.
QString errnoText(const QString& path) { return errorText(path, std::error_code(errno, std::generic_category())); }

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

QString FromFsPath(const fs::path& path)
{
    const std::string& bytes = path.native();
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString quick = probe(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!probe.hasError()) return quick;

    QString out;
    for (size_t i = 0; i < bytes.size();) {
        const int len = validSequenceLength(bytes, i);
        if (len == 0) {
            out.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes.data() + i, len));
            i += size_t(len);
        }
    }
    return out;
}

namespace {

bool isEscapedByte(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(text.at(i - 1).unicode()));
}

} // namespace

bool HasUndecodableBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscapedByte(text, i)) return true;
    return false;
}

QString ShownName(const QString& text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isEscapedByte(text, i)) shown[i] = QChar::ReplacementCharacter;
    return shown;
}

fs::path ToFsPath(const QString& path)
{
    // Most paths hold no byte that came in undecodable: they are their UTF-8 as they stand.
    if (!HasUndecodableBytes(path)) return fs::path(path.toUtf8().toStdString());
    std::string bytes;
    bytes.reserve(size_t(path.size()));
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (isEscapedByte(path, i)) {
            bytes.push_back(char(c - kEscapeBase));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            bytes += QStringView(path).mid(i, 2).toUtf8().toStdString();
            ++i;
            continue;
        }
        bytes += QStringView(path).mid(i, 1).toUtf8().toStdString();
    }
    return fs::path(std::move(bytes));
}

bool ListedBefore(const QString& a, const QString& b)
{
    // Names are mostly ASCII, whose case is folded here at the cost of a comparison; from the
    // first other character on, the rest is compared by its folded case as a whole.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 0x80 || y >= 0x80) break;
        const char16_t fx = x >= u'A' && x <= u'Z' ? x + 32 : x, fy = y >= u'A' && y <= u'Z' ? y + 32 : y;
        if (fx != fy) return fx < fy;
    }
    const int c = i < n ? QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive)
                        : (a.size() > b.size()) - (a.size() < b.size());
    return c != 0 ? c < 0 : a < b;
}

bool ListFolder(const QString& folder, std::vector<FolderEntry>& entries, QString* error, FolderSizes sizes,
                int* errorNumber)
{
    entries.clear();
    const auto failed = [&](const QString& path) {
        if (errorNumber) *errorNumber = errno;
        return fail(error, errnoText(path));
    };
    // Each entry is looked at relative to the open folder, at most once: a folder of
    // thousands of files is listed at every import, and a look by full path walks the whole
    // path again for each of them.
    DIR* dir = opendir(ToFsPath(folder).c_str());
    if (!dir) return failed(folder);
    const auto closeDir = qScopeGuard([dir] { closedir(dir); });
    const int fd = dirfd(dir);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) return failed(folder);
            break;
        }
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        FolderEntry e;
        e.name = FromFsPath(fs::path(name));
        e.path = prefix + e.name;
        // The kind the listing gives is enough for folders and links; a file's size, or an
        // entry of a kind the file system does not say, takes a look at the entry itself.
        unsigned char kind = d->d_type;
        e.size = -1;
        if ((kind == DT_REG && sizes == FolderSizes::Read) || kind == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(e.path);
            kind = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
            if (kind == DT_REG) e.size = sizes == FolderSizes::Read ? qint64(st.st_size) : -1;
        }
        e.isFile = kind == DT_REG;
        e.isLink = kind == DT_LNK;
        e.isFolder = kind == DT_DIR;
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return ListedBefore(a.name, b.name); });
    return true;
}

bool WalkFolder(const QString& folder, const std::function<bool(const FolderEntry&)>& visit, QString* error)
{
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries, error)) return false;
    for (const FolderEntry& e : entries) {
        if (!visit(e)) return false;
        if (e.isFolder && !e.isLink && !WalkFolder(e.path, visit, error)) return false;
    }
    return true;
}

int OpenRegularFd(const QString& path, bool* regular)
{
    if (regular) *regular = true;
    const int fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (regular) *regular = false;
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// A handle of this process open for reading on the file `device`/`inode`; -1 when there is none
// (or the process's handles cannot be listed).
int heldHandleOf(dev_t device, ino_t inode)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    const int listing = ::dirfd(dir);
    int found = -1;
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == listing) continue;
        struct stat st {};
        if (::fstat(int(fd), &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
        const int flags = ::fcntl(int(fd), F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) continue;
        found = int(fd);
        break;
    }
    ::closedir(dir);
    return found;
}

// Up to `bytes` bytes from the start of `fd`.
QByteArray readHead(int fd, qint64 bytes)
{
    QByteArray head(qsizetype(bytes), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(bytes - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    head.truncate(qsizetype(got));
    return head;
}

} // namespace

bool ReadFileHead(const QString& path, qint64 bytes, FileHead* head, bool* regular)
{
    if (regular) *regular = true;
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            if (regular) *regular = false;
            return false;
        }
        const int held = heldHandleOf(st.st_dev, st.st_ino);
        if (held >= 0) {
            const QByteArray read = readHead(held, bytes);
            // The handle is still that file's: another thread may have closed it meanwhile.
            struct stat after {};
            if (::fstat(held, &after) == 0 && after.st_dev == st.st_dev && after.st_ino == st.st_ino) {
                head->bytes = read;
                head->size = after.st_size;
                return true;
            }
        }
    }
    const int fd = OpenRegularFd(path, regular);
    if (fd < 0) return false;
    struct stat opened {};
    head->bytes = readHead(fd, bytes);
    head->size = ::fstat(fd, &opened) == 0 ? opened.st_size : qint64(head->bytes.size());
    ::close(fd);
    return true;
}

bool HeldOpenHere(const QString& path)
{
    struct stat st {};
    return ::stat(ToFsPath(path).c_str(), &st) == 0 && heldHandleOf(st.st_dev, st.st_ino) >= 0;
}

bool FileIdentity::operator==(const FileIdentity& o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool IsFolder(const QString& path)
{
    std::error_code ec;
    return !path.isEmpty() && fs::is_directory(ToFsPath(path), ec);
}

qint64 FreeBytesAt(const QString& path)
{
    struct statvfs fs {};
    if (::statvfs(ToFsPath(path).c_str(), &fs) != 0) return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool IsFile(const QString& path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(ToFsPath(path), ec);
    return !path.isEmpty() && !ec && fs::exists(st) && !fs::is_directory(st);
}

bool CreateFolder(const QString& path, QString* error)
{
    std::error_code ec;
    fs::create_directories(ToFsPath(path), ec);
    if (ec) return fail(error, errorText(path, ec));
    return true;
}

bool DeletePath(const QString& path, QString* error)
{
    std::error_code ec;
    fs::remove_all(ToFsPath(path), ec); // removes links themselves, never their targets
    if (ec) return fail(error, errorText(path, ec));
    return true;
}

bool MovePath(const QString& from, const QString& to, QString* error)
{
    const fs::path src = ToFsPath(from), dst = ToFsPath(to);
    // Linux's rename replaces an existing target; this move must refuse instead, atomically.
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int err = errno;
    if (err == EXDEV && fs::is_regular_file(fs::symlink_status(src))) {
        std::error_code ec;
        if (fs::copy_file(src, dst, fs::copy_options::none, ec) && fs::remove(src, ec)) return true;
        return fail(error, errorText(from, ec));
    }
    return fail(error, errorText(from, std::error_code(err, std::generic_category())));
}

} // namespace tv
