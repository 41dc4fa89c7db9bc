#include "platform/system/files.h"
#include "platform/system/readahead.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kFileSize = qint64(40) << 20;

// A file of `size` bytes, written to the disk and then dropped from the system's file cache
// as far as the file system lets go of it.
QString writeUncachedFile(const QTemporaryDir& dir, qint64 size)
{
    const QString path = dir.filePath(QStringLiteral("catalogue.MDB"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    std::vector<char> block(1 << 20);
    for (qint64 written = 0; written < size; written += qint64(block.size())) {
        for (size_t i = 0; i < block.size(); i += 512) block[i] = char(written >> 20) ^ char(i);
        if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) ADD_FAILURE() << "cannot write";
    }
    fsync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return path;
}

// The share of the file's pages that are in the system's file cache.
double cachedShare(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const off_t size = lseek(fd, 0, SEEK_END);
    void* map = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size_t(size) + page - 1) / page);
    const int rc = mincore(map, size_t(size), resident.data());
    munmap(map, size_t(size));
    if (rc != 0) return -1;
    size_t cached = 0;
    for (unsigned char r : resident) cached += r & 1;
    return double(cached) / double(resident.size());
}

// This process's highest resident size so far, in bytes.
qint64 residentPeak()
{
    std::FILE* f = std::fopen("/proc/self/status", "re");
    char line[256];
    long long kib = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
    if (f) std::fclose(f);
    return kib * 1024;
}

// A lock of `type` on a file's first byte.
struct flock firstByte(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

// Whether another process finds a lock of this one on the first byte of `path`.
bool lockedByThisProcess(const QString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock probe = firstByte(F_WRLCK);
        const bool held = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid == getppid();
        _exit(held ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(ReadAhead, AFileOutOfTheCacheIsReadIntoItWithoutBeingHeldInThisProcess)
{
    QTemporaryDir dir;
    const QString path = writeUncachedFile(dir, kFileSize);
    if (cachedShare(path) > 0.5) GTEST_SKIP() << "this file system keeps the file's pages in memory";
    const qint64 peakBefore = residentPeak();
    tv::ReadFileAhead(path);
    EXPECT_TRUE(tv::WaitForReadAhead());
    EXPECT_GT(cachedShare(path), 0.99);
    // A block at a time, not the file: a mapping read whole would stay in this process.
    EXPECT_LT(residentPeak() - peakBefore, kFileSize / 4);
}

TEST(ReadAhead, AFileCutShortWhileItIsReadEndsTheReadingWhereItEnds)
{
    QTemporaryDir dir;
    const QString path = writeUncachedFile(dir, kFileSize);
    // Another program's write makes the file shorter after it was mapped: a page past its new
    // end, touched, would end this process.
    tv::SetReadAheadHook([&path] { ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 1 << 20), 0); });
    tv::ReadFileAhead(path);
    EXPECT_FALSE(tv::WaitForReadAhead());
    tv::SetReadAheadHook(nullptr);
    // The next reading runs as before.
    const QString whole = writeUncachedFile(dir, kFileSize);
    tv::ReadFileAhead(whole);
    EXPECT_TRUE(tv::WaitForReadAhead());
}

// A file this process holds open with a lock on it (as the engine holds a catalogue): a look at
// it, under its own name or a link to it, must not close a handle of its own on it, which would
// drop the lock.
TEST(ReadAhead, LookingAtAFileThisProcessHoldsKeepsItsLocks)
{
    QTemporaryDir dir;
    const QString path = writeUncachedFile(dir, kFileSize);
    const QString link = dir.filePath(QStringLiteral("link.MDB"));
    ASSERT_TRUE(QFile::link(path, link));
    const int held = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    struct flock lock = firstByte(F_RDLCK);
    ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);
    ASSERT_TRUE(lockedByThisProcess(path));
    // Each look starts from the lock taken again: one that dropped it shows alone.
    struct Look {
        const char* name;
        std::function<void(const QString&)> look;
    } const kLooks[] = {
        {"its first bytes", [](const QString& name) {
             tv::FileHead head;
             ASSERT_TRUE(tv::ReadFileHead(name, 16, &head));
             EXPECT_EQ(head.size, kFileSize);
             EXPECT_EQ(head.bytes.size(), 16);
         }},
        {"a read ahead", [](const QString& name) {
             tv::ReadFileAhead(name);
             tv::WaitForReadAhead();
         }},
    };
    for (const Look& l : kLooks)
        for (const QString& name : {path, link}) {
            SCOPED_TRACE(std::string(l.name) + " through " + name.toStdString());
            ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);
            l.look(name);
            EXPECT_TRUE(lockedByThisProcess(path));
        }
    EXPECT_TRUE(tv::HeldOpenHere(link));
    ::close(held);
    EXPECT_FALSE(tv::HeldOpenHere(path));
}
