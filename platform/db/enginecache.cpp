#include "enginecache.h"

#include "engine.h"

#include <atomic>
#include <sys/mman.h>

namespace tv {

namespace {

// Catalogues keep the engine's page size.
constexpr int kCataloguePageBytes = 1024;
constexpr qint64 kBlockBytes = qint64(kReadCacheKiB + kWindowCacheKiB + kCheckCacheKiB) * 1024;

std::atomic<bool> decided{false};

} // namespace

void ReserveEngineCache(qint64 firstFileBytes)
{
    if (decided.exchange(true) || firstFileBytes < kBlockBytes) return;
    int header = 0;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return;
    const int slot = (kCataloguePageBytes + header + 7) & ~7;
    void* block = mmap(nullptr, size_t(kBlockBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    // The engine writes into every slot of the block as it starts: in large pages that takes
    // a few dozen faults instead of tens of thousands. Refused, the block works as well.
    madvise(block, size_t(kBlockBytes), MADV_HUGEPAGE);
    // Pages of another size, and pages beyond the block, come from the heap as before.
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, block, slot, int(kBlockBytes / slot)) != SQLITE_OK)
        munmap(block, size_t(kBlockBytes));
}

void StartEngine(qint64 firstFileBytes)
{
    ReserveEngineCache(firstFileBytes);
    sqlite3_initialize();
}

} // namespace tv
