#pragma once

#include <functional>

struct sqlite3;

namespace tv {

// The files whose path matches a Jet pattern, as a table the views join their files to. Its
// first three arguments name the table of files (its rowid the files' key), the column of
// their paths and the index on that column, which this layer knows nothing of:
//     ... Inner Join tv_pathfound('Files', 'Path', 'Files_Path') As PF
//             on PF.ID=F.ID And PF.Pattern='*/Q/*'
// A path search compares every path of the catalogue, at a million files some 75 MB of the
// path index, and most of its time goes to reading and decrypting those pages one after the
// other. Here the index of a large catalogue is split into ranges of paths that connections of
// their own read side by side, each on a thread of its own; the keys found come in ascending
// order, so that the files' rows are then looked up in the order they lie in the file.
// A read of the whole table finds the files anew, and the connection keeps what it found for
// the reads of given keys after it (a block of a list already read, or each file of a list the
// engine walks in another index), as long as the file has not changed since: neither by
// another connection, of this program or another, nor by this one. Without such keys, a key
// given is checked against its own file's path. A connection inside a transaction of its own,
// and a catalogue too small to gain from the ranges, compare the paths on the connection
// itself.

// Registers the table on `db`: `reader` opens another handle on its file for reading, with its
// key and functions, for each range (null when it cannot). An SQLite result code.
int RegisterPathModule(sqlite3* db, std::function<sqlite3*()> reader);

// Whether the table is naming its columns on this thread: the engine parses a CREATE TABLE for
// it, which writes nothing and must pass a connection that refuses writes to its file.
bool DeclaringPathTable();

// How many files each range reader is given at the least (tests set it low to try the ranges
// on a small file; 0 restores the default).
void SetPathScanFilesPerRange(int files);

// Tests: asked before each step of the sample that places the ranges' bounds, with the step's
// number; true fails that step as an interrupted one fails. None by default.
void SetPathSampleFault(std::function<bool(int step)> fault);

} // namespace tv
