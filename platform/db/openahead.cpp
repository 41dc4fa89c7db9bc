#include "openahead.h"

#include "backgroundreads.h"
#include "enginecache.h"
#include "filekey.h"

#include <QFileInfo>

#include <mutex>
#include <thread>

namespace tv {

namespace {

struct Preparation {
    std::mutex mutex;
    std::thread thread;
    QString path;
    QByteArray passphrase;
    QByteArray fileKey;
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
    p.thread = std::thread([&p, path, passphrase] { p.fileKey = StartEngineForFile(path, passphrase); });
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
    const bool same = p.path == path && p.passphrase == passphrase;
    if (same) *fileKey = p.fileKey;
    p.path.clear();
    p.passphrase.clear();
    p.fileKey.clear();
    return same;
}

} // namespace tv
