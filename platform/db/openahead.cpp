#include "openahead.h"

#include "backgroundreads.h"
#include "enginecache.h"
#include "filekey.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace tv {

namespace {

// What tells one file under a name from another put there since (a compaction's copy renamed
// onto it, or the file written anew in place): its inode, and its size and the times of its
// last change. Read without opening the file: a close of it would drop the engine's locks.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct Preparation {
    std::mutex mutex;
    std::thread thread;
    QString path;
    QByteArray passphrase;
    QByteArray fileKey;
    // The file the key was derived from; none when it changed while the key was derived.
    std::optional<FileIdentity> derivedFrom;
    ~Preparation()
    {
        if (thread.joinable()) thread.join();
    }
};

Preparation& preparation()
{
    static Preparation p;
    return p;
}

} // namespace

void PrepareOpening(const QString& path, const QByteArray& passphrase)
{
    Preparation& p = preparation();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.thread.joinable() || !QFileInfo(path).isFile()) return;
    p.path = path;
    p.passphrase = passphrase;
    p.thread = std::thread([&p, path, passphrase] {
        // The salt the key is derived from is the file's: the file seen before and after the
        // derivation is the one it was read from.
        const std::optional<FileIdentity> before = identityOf(path);
        p.fileKey = StartEngineForFile(path, passphrase);
        p.derivedFrom = before == identityOf(path) ? before : std::nullopt;
    });
}

QByteArray StartEngineForFile(const QString& path, const QByteArray& passphrase)
{
    std::thread engine(StartEngine, QFileInfo(path).size());
    QByteArray fileKey = DerivedFileKey(path, passphrase);
    engine.join();
    return fileKey;
}

bool TakePreparedOpening(const QString& path, const QByteArray& passphrase, QByteArray* fileKey)
{
    Preparation& p = preparation();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (!p.thread.joinable()) return false;
    RunBeside([&p] { p.thread.join(); });
    // Another program may have replaced the file since (its compaction at its exit): a key
    // derived from the salt of another file would not open this one.
    const bool same = p.path == path && p.passphrase == passphrase && p.derivedFrom && p.derivedFrom == identityOf(path);
    if (same) *fileKey = p.fileKey;
    p.path.clear();
    p.passphrase.clear();
    p.fileKey.clear();
    p.derivedFrom.reset();
    return same;
}

} // namespace tv
