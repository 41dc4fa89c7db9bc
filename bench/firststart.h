#pragma once

#include <QString>

// The program started on a catalogue until its first list is painted: what the user waits for
// after starting it, with the process's start, the window system's and the engine's first
// steps, and the first list of a program whose memory is still untouched. The benchmark starts
// itself again for it (RunFirstStart in the new process), with a settings file of its own that
// names the catalogue, and ends the process once its list painted.

// In the benchmark: the medians of `runs` such starts, in seconds: from the start of the
// process until it said its list painted, and the longest time its event loop did not run
// from the window's showing until then (both -1 when a start failed).
struct FirstStarts {
    double painted = -1;
    double longestStall = -1;
};
// `cold`: before each start the catalogue's pages are dropped from the system's cache
// (RunDropPages, in a process of its own), so that the start reads its file from the disk.
FirstStarts TimeFirstStarts(const QString& catalogue, int runs, bool cold);

// In a process of its own, whose arguments are kDropPagesArgument and a file: asks the system
// to drop the file's pages from its cache (those no process maps), and says on the error output
// how much of it stayed. A process of its own, as the file's close drops every lock the closing
// process holds on it.
inline constexpr char kDropPagesArgument[] = "--drop-pages";
int RunDropPages(const char* path);

// In the started process, whose arguments are kFirstStartArgument and the program's folder:
// starts the program as its main does, and ends the process once the file list painted rows.
inline constexpr char kFirstStartArgument[] = "--first-start";
int RunFirstStart(int argc, char** argv);
