#pragma once

#include <functional>

struct sqlite3;

namespace tv {

// Whether a row has a value in a column, answered from the column's index rather than from the
// row: tv_notnull(key, 'Files', 'Category', 'Files_Category') is 1 when the index lists no
// Null for the row whose key is `key` in table Files, else 0 (Null for a Null key). This layer
// knows nothing of the table: its first four arguments name it.
// A list that walks another index (the names, for their order) and needs only this of each
// row would otherwise look up each row or seek each key in the column's index, at a million
// rows about a microsecond each. Here the first calls of a statement's run seek their key;
// once a run has asked for many, the keys with a Null are read once, in one pass over that
// part of the index, and each key after is looked up among them in memory. What was read
// belongs to that run of the statement, on its connection and in its read, and is dropped
// when the run ends: a later run reads the file anew.
int RegisterNullKeysFunction(sqlite3* db);

// How many keys a run seeks before it reads the keys with a Null whole (tests set it low;
// 0 restores the default).
void SetNullKeysSeeksBeforeWhole(int seeks);

// Tests: asked before each step of the function's own statements (a seek, or a key of the
// whole read), counted from 1; an SQLite result code other than 0 fails that step with it.
// None by default.
void SetNullKeysStepFault(std::function<int(int step)> fault);

} // namespace tv
