#include "enginecache.h"

#include "engine.h"

#include <algorithm>
#include <atomic>
#include <sys/mman.h>

namespace tv {

namespace {

// Catalogues keep the engine's page size.
constexpr int kCataloguePageBytes = 1024;
constexpr qint64 kBlockBytes = qint64(kReadCacheKiB + kWindowCacheKiB + kCheckCacheKiB) * 1024;

// A smaller file gets no block: its few pages cost little from the heap.
constexpr qint64 kLeastBlockBytes = qint64(kWindowCacheKiB) * 1024;

std::atomic<bool> decided{false};

} // namespace

void ReserveEngineCache(qint64 firstFileBytes)
{
    // The caches of a smaller file hold at most its pages: a block of the file's size. Taken
    // from the heap instead, the first long read after the start (a sort by a column no index
    // orders reads the whole file table) faulted in the caches' memory page by page: at
    // 100,000 files 0.7-1.4 s against 0.05 s once warm, on a loaded virtual machine.
    const qint64 bytes = std::min(kBlockBytes, firstFileBytes);
    if (decided.exchange(true) || bytes < kLeastBlockBytes) return;
    int header = 0;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return;
    const int slot = (kCataloguePageBytes + header + 7) & ~7;
    void* block = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    // The engine writes into every slot of the block as it starts: in large pages that takes
    // a few dozen faults instead of tens of thousands. Refused, the block works as well.
    madvise(block, size_t(bytes), MADV_HUGEPAGE);
    // Pages of another size, and pages beyond the block, come from the heap as before.
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, block, slot, int(bytes / slot)) != SQLITE_OK) munmap(block, size_t(bytes));
}

void StartEngine(qint64 firstFileBytes)
{
    ReserveEngineCache(firstFileBytes);
    sqlite3_initialize();
}

} // namespace tv
