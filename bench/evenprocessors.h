#pragma once

#include <vector>

// The processors of a shared machine do not run alike: a fixed loop took 18 ms on four of this
// machine's eight and 27 ms on the other four, and which ones are fast changes within a minute.
// The window reads on its reading thread and its reference on the main thread; each meets the
// speed of wherever it runs, so a ratio of the two moved by a third from one run to the next
// while neither side's work changed. A timing kept on processors that ran the loop alike just
// before makes both sides meet one speed.

struct ProcessorTiming {
    int processor;
    double seconds;  // the fixed loop's time on it
};

// Loop times within this part of a group's fastest count as one speed (the machine's two
// speeds stand half apart, the runs of one processor spread by a tenth).
inline constexpr double kEvenSpread = 0.15;

// The processors to keep a timing on, ascending: the largest group whose loops took at most
// kEvenSpread longer than the group's fastest, the faster of two as large; at least two when
// there are two, so that the window still has a processor beside its reading thread (the two
// fastest when no two ran alike).
std::vector<int> EvenProcessors(std::vector<ProcessorTiming> timings);

// The processors this process could run on when it first asked (before any KeepOn).
std::vector<int> StartingProcessors();

// The fixed loop's time on each of `processors`, each the median of three runs on the calling
// thread moved there; the calling thread is moved back to where it could run before.
std::vector<ProcessorTiming> TimeProcessors(const std::vector<int>& processors);

// Keeps every thread of this process on `processors`, and with them every thread and process
// it starts later; false when the system refused a thread.
bool KeepOn(const std::vector<int>& processors);

// For a benchmark's timings: every thread kept on processors that run alike, probed again once
// `every` seconds passed since the last probe (a processor's speed holds for some seconds), or
// on every processor the process started with once let go. MAINWINDOW_BENCH_ANY_PROCESSOR set:
// never kept, to see what the keeping changes.
class EvenProcessorKeeper {
public:
    explicit EvenProcessorKeeper(double every = 0.5);
    // Probes unless the last probe is recent, and keeps the threads on what it found.
    void keep();
    // Probes now.
    void keepNow();
    // Every processor the process started with again (before a process is started that must
    // meet the machine as the program does).
    void letGo();
    // Probes so far, the fewest processors kept, and the largest spread of loop times (slowest
    // over fastest) among the processors kept.
    int probes() const { return probes_; }
    int fewest() const { return fewest_; }
    double largestSpread() const { return largestSpread_; }

private:
    double every_;
    bool off_;
    long long lastProbe_ = -1;  // steady clock, nanoseconds
    int probes_ = 0;
    int fewest_ = 0;
    double largestSpread_ = 0;
};
