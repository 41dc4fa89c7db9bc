#pragma once

#include <QString>

#include <functional>

namespace tv {

// A large catalogue whose pages are in no cache (the first start after the computer's) is read
// by the engine a page of 1 KiB at a time, in the order of its trees: at a million files the
// first list needs some 60,000 pages spread over a file of 600 MB, each a read of its own from
// the disk (about 50 µs here: 3 s), where the whole file read in its own order takes a quarter
// of that. The check beside the window reads every page of it soon after anyway.
//
// ReadFileAhead reads the file at `path` into the system's file cache, in its own order, on a
// thread of its own, beside the engine's reads: a page already read is found there. Nothing
// is read into this process's memory beyond a block at a time; pages already cached are not
// read again. Nothing is done for a file under 16 MiB, or one larger than half the memory the
// system has available (it would push out what it read itself, and the user's other files).
//
// The file is opened and closed once in the call itself (it is then read through a mapping
// of it), so nothing is done for a file this process holds open already: a close of any
// handle of a file drops the locks this process holds on it. Call it before the engine opens
// the file. A file made shorter meanwhile ends the reading where it ends. One reading at a
// time: a call while one runs does nothing.
void ReadFileAhead(const QString& path);

// Stops a reading that runs and waits for its thread (at most a block's read).
void StopReadingAhead();

// Tests: waits until a reading that runs has ended; true when it read to the file's end.
bool WaitForReadAhead();
// Tests: called on the reading's thread once the file is mapped, before it is read.
void SetReadAheadHook(std::function<void()> hook);

} // namespace tv
