#pragma once

#include <QByteArray>

namespace tv {

// Page caches of the connections, in KiB: the reading connection keeps a view's whole list
// of a large catalogue decrypted; the window's answers the small reads; a check reads past.
inline constexpr int kReadCacheKiB = 65536;
inline constexpr int kWindowCacheKiB = 16384;
inline constexpr int kCheckCacheKiB = 2048;
// The statement that gives a connection a page cache of `kib` KiB.
inline QByteArray CacheSizePragma(int kib) { return "PRAGMA cache_size=-" + QByteArray::number(kib); }

// Called before the process opens its first database file, with that file's size. A file
// larger than the caches fills them in its first long reads, and a page cache grown page by
// page from the heap then costs a page fault for every few pages taken (a quarter of a second
// for the first list of a million files on a virtual machine). For such a file the engine's
// page caches get one block set aside now, in large pages where the system gives them. Only
// the first call decides: the engine takes no such block once it has started.
void ReserveEngineCache(qint64 firstFileBytes);
// ReserveEngineCache, then the engine's own start, which lays out the block it was given (tens
// of megabytes written): a tenth of a second that no window should wait for. Any thread; once
// the engine has started, nothing.
void StartEngine(qint64 firstFileBytes);
// How much of the block ReserveEngineCache set aside is resident (0 without one): for a
// benchmark that tells apart the memory of two copies of the engine in one process.
qint64 EngineCacheResidentBytes();

} // namespace tv
