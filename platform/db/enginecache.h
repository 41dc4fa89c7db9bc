#pragma once

#include <QByteArray>

namespace tv {

// Page caches of the connections, in KiB: the reading connection keeps a view's whole list
// of a large catalogue decrypted; the window's answers the small reads; a check reads past.
// The list of a million files reads its keys from a name index of about 62,500 pages of 1 KiB;
// 64 MiB held some 52,000 of them (with the engine's own part of each page), so that each
// reading of the list pushed out its own first pages before it read them again: a search by
// name, the list after a search, the sort by name read and decrypted every page anew (the
// first search by name after an opening took 0.63-0.97 s, and 0.20-0.41 s with the index
// kept, at a load of about 25 on 8 cores). 96 MiB keep that index and room beside it.
inline constexpr int kReadCacheKiB = 98304;
inline constexpr int kWindowCacheKiB = 16384;
inline constexpr int kCheckCacheKiB = 2048;
// Where the reading connection keeps what it sorts. Temporary files allowed, the engine still
// sorts in memory up to the cache's size, but packs the records into one growing block; kept in
// memory, each record is an allocation of its own. The sort by type of a million files held 40 MB
// in a million allocations that way (the window's highest memory), and took 0.97 s against 0.63 s
// on its first run. What outgrows that (a sort beyond the cache, a set of distinct values beyond
// a few megabytes) goes to a temporary file.
inline constexpr char kReadTempStorePragma[] = "PRAGMA temp_store=FILE";
// The statement that gives a connection a page cache of `kib` KiB.
inline QByteArray CacheSizePragma(int kib) { return "PRAGMA cache_size=-" + QByteArray::number(kib); }

// Called before the process opens its first database file, with that file's size. A large
// file fills the caches in its first long reads, and a page cache grown page by page from the
// heap then costs a page fault for every few pages taken (a quarter of a second for the first
// list of a million files on a virtual machine). The engine's page caches get one block set
// aside now, in large pages where the system gives them: as large as the caches, or as the
// file when it is smaller (none for a file under 16 MiB). Only the first call decides: the
// engine takes no such block once it has started.
void ReserveEngineCache(qint64 firstFileBytes);
// ReserveEngineCache, then the engine's own start, which lays out the block it was given (tens
// of megabytes written): a tenth of a second that no window should wait for. Any thread; once
// the engine has started, nothing.
void StartEngine(qint64 firstFileBytes);

} // namespace tv
