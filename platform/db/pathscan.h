#pragma once

#include <QByteArray>

#include <functional>

struct sqlite3;

namespace tv {

// The files whose path matches a Jet pattern, as a table the views join their files to:
//     ... Inner Join tv_pathfound As PF on PF.ID=F.ID And PF.Pattern='*/Q/*'
// A path search compares every path of the catalogue, at a million files some 75 MB of the
// path index, and most of its time goes to reading and decrypting those pages one after the
// other. Here the index is split into ranges of paths that connections of their own read side
// by side, each on a thread of its own; the keys found come in ascending order, so that the
// files' rows are then looked up in the order they lie in the file.
// A read of the whole table finds the files anew; a read of given keys (a block of a list
// already read) checks them against the files found last for the same pattern on this
// connection, and finds them first when there are none. A connection inside a transaction of
// its own, and a small catalogue, compare the paths on the connection itself.

// Registers the table on `db`, a handle on the file `file`: `reader` opens another handle on it
// for reading, with its key and functions, for each range (null when it cannot). An SQLite
// result code.
int RegisterPathModule(sqlite3* db, const QByteArray& file, std::function<sqlite3*()> reader);

// Whether the table is naming its columns on this thread: the engine parses a CREATE TABLE for
// it, which writes nothing and must pass a connection that refuses writes to its file.
bool DeclaringPathTable();

// From how many files on a catalogue is read in parallel ranges (tests set it low to try the
// parallel read on a small file; 0 restores the default).
void SetPathScanParallelFrom(int files);

} // namespace tv
