#include "readahead.h"

#include "files.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace tv {

namespace {

constexpr qint64 kSmallestFile = qint64(16) << 20;
// What is read at a time, and what this process holds of the file at most meanwhile.
constexpr size_t kBlock = size_t(4) << 20;

struct Reading {
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool running = false;
    bool complete = false;
    std::function<void()> hook;
    // At the program's end: the reading stops after its block.
    ~Reading()
    {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

Reading& reading()
{
    static Reading r;
    return r;
}

// The memory the system could give without swapping (MemAvailable), in bytes; -1 unknown.
qint64 availableMemory()
{
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return -1;
    char line[256];
    qint64 kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

// Brings the block at `at` of the mapping into the file cache unless all of it is there
// already, then lets go of it in this process. False when it could not be read: the file
// ends before it (a mapped page past a file's end would kill the process when touched; the
// engine's fault-in reports it instead) or the system cannot fault in a block this way.
bool readBlock(char* at, size_t length, std::vector<unsigned char>& resident)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    resident.resize((length + page - 1) / page);
    if (mincore(at, length, resident.data()) == 0
        && std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }))
        return true;
    int rc;
    do {
        rc = madvise(at, length, MADV_POPULATE_READ);
    } while (rc != 0 && (errno == EINTR || errno == EAGAIN));
    if (rc != 0) return false;
    // The pages stay in the file cache; only this process's hold on them goes.
    madvise(at, length, MADV_DONTNEED);
    return true;
}

} // namespace

void ReadFileAhead(const QString& path)
{
    Reading& r = reading();
    std::lock_guard lock(r.mutex);
    if (r.running) return;
    if (r.thread.joinable()) r.thread.join();
    r.complete = false;
    // A handle of this process on the file (the engine's) keeps its locks only while no other
    // handle of it is closed.
    if (HeldOpenHere(path)) return;
    const int fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    void* map = MAP_FAILED;
    const qint64 available = availableMemory();
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kSmallestFile
        && (available < 0 || st.st_size <= available / 2))
        map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping holds the file from here on; the handle goes before anything else opens it.
    ::close(fd);
    if (map == MAP_FAILED) return;
    const size_t size = size_t(st.st_size);
    madvise(map, size, MADV_SEQUENTIAL);
    r.stop = false;
    r.running = true;
    r.complete = false;
    r.thread = std::thread([&r, base = static_cast<char*>(map), size, hook = r.hook] {
        if (hook) hook();
        std::vector<unsigned char> resident;
        size_t at = 0;
        while (at < size && !r.stop && readBlock(base + at, std::min(kBlock, size - at), resident)) at += kBlock;
        munmap(base, size);
        std::lock_guard done(r.mutex);
        r.running = false;
        r.complete = at >= size;
        r.ended.notify_all();
    });
}

void StopReadingAhead()
{
    Reading& r = reading();
    r.stop = true;
    std::thread thread;
    {
        std::lock_guard lock(r.mutex);
        thread.swap(r.thread);
    }
    if (thread.joinable()) thread.join();
}

bool WaitForReadAhead()
{
    Reading& r = reading();
    std::unique_lock lock(r.mutex);
    r.ended.wait(lock, [&r] { return !r.running; });
    return r.complete;
}

void SetReadAheadHook(std::function<void()> hook)
{
    Reading& r = reading();
    std::lock_guard lock(r.mutex);
    r.hook = std::move(hook);
}

} // namespace tv
