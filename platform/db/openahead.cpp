#include "openahead.h"

#include "backgroundreads.h"
#include "enginecache.h"
#include "filekey.h"

#include "platform/system/files.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>
#include <thread>

namespace tv {

namespace {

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
        const std::optional<FileIdentity> before = IdentityOf(path);
        p.fileKey = StartEngineForFile(path, passphrase);
        p.derivedFrom = before == IdentityOf(path) ? before : std::nullopt;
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
    const bool same = p.path == path && p.passphrase == passphrase && p.derivedFrom && p.derivedFrom == IdentityOf(path);
    if (same) *fileKey = p.fileKey;
    p.path.clear();
    p.passphrase.clear();
    p.fileKey.clear();
    p.derivedFrom.reset();
    return same;
}

} // namespace tv
