#include "evenprocessors.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>

namespace {

cpu_set_t setOf(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int p : processors)
        if (p >= 0 && p < CPU_SETSIZE) CPU_SET(p, &set);
    return set;
}

std::vector<int> processorsOf(const cpu_set_t& set)
{
    std::vector<int> processors;
    for (int p = 0; p < CPU_SETSIZE; ++p)
        if (CPU_ISSET(p, &set)) processors.push_back(p);
    return processors;
}

long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// About 1.5 ms on a fast processor of the machine above: short enough to probe all of them
// between two runs of a step, long enough that the clock's reading is no part of it.
double fixedLoop()
{
    const long long start = now();
    volatile unsigned long sum = 0;
    for (unsigned long i = 0; i < 4000000UL; ++i) sum = sum + i * i;
    return double(now() - start) / 1e9;
}

} // namespace

std::vector<int> EvenProcessors(std::vector<ProcessorTiming> timings)
{
    std::sort(timings.begin(), timings.end(),
              [](const ProcessorTiming& a, const ProcessorTiming& b) { return a.seconds < b.seconds; });
    size_t from = 0, count = 0;
    for (size_t i = 0; i < timings.size(); ++i) {
        size_t n = 0;
        while (i + n < timings.size() && timings[i + n].seconds <= timings[i].seconds * (1 + kEvenSpread)) ++n;
        if (n > count) from = i, count = n;  // ties keep the faster group
    }
    if (count < 2 && timings.size() >= 2) from = 0, count = 2;
    std::vector<int> kept;
    for (size_t i = from; i < from + count; ++i) kept.push_back(timings[i].processor);
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<int> StartingProcessors()
{
    static const std::vector<int> starting = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) != 0) return std::vector<int>{};
        return processorsOf(set);
    }();
    return starting;
}

std::vector<ProcessorTiming> TimeProcessors(const std::vector<int>& processors)
{
    cpu_set_t before;
    const bool known = pthread_getaffinity_np(pthread_self(), sizeof before, &before) == 0;
    std::vector<ProcessorTiming> timings;
    for (int p : processors) {
        const cpu_set_t one = setOf({p});
        if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0) continue;
        double runs[3];
        for (double& run : runs) run = fixedLoop();
        std::sort(std::begin(runs), std::end(runs));
        timings.push_back({p, runs[1]});
    }
    if (known) pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    return timings;
}

bool KeepOn(const std::vector<int>& processors)
{
    StartingProcessors();  // noted before the first change
    const cpu_set_t set = setOf(processors);
    bool all = true;
    // Twice: a thread started while the first walk ran may have taken the former set.
    for (int walk = 0; walk < 2; ++walk) {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks) return false;
        while (const dirent* entry = readdir(tasks)) {
            const int tid = std::atoi(entry->d_name);
            // A thread that ended since the walk read its name was not refused.
            if (tid > 0 && sched_setaffinity(tid, sizeof set, &set) != 0 && errno != ESRCH && walk == 1) all = false;
        }
        closedir(tasks);
    }
    return all;
}

EvenProcessorKeeper::EvenProcessorKeeper(double every)
    : every_(every), off_(std::getenv("MAINWINDOW_BENCH_ANY_PROCESSOR") != nullptr)
{
    StartingProcessors();
}

void EvenProcessorKeeper::keep()
{
    if (lastProbe_ < 0 || double(now() - lastProbe_) / 1e9 >= every_) keepNow();
}

void EvenProcessorKeeper::keepNow()
{
    if (off_) return;
    const std::vector<ProcessorTiming> timings = TimeProcessors(StartingProcessors());
    const std::vector<int> even = EvenProcessors(timings);
    lastProbe_ = now();
    if (even.empty()) return;
    if (!KeepOn(even)) std::fprintf(stderr, "a thread could not be kept on processors of one speed\n");
    ++probes_;
    fewest_ = fewest_ == 0 ? int(even.size()) : std::min(fewest_, int(even.size()));
    double fastest = 0, slowest = 0;
    for (const ProcessorTiming& t : timings)
        if (std::binary_search(even.begin(), even.end(), t.processor)) {
            fastest = fastest == 0 ? t.seconds : std::min(fastest, t.seconds);
            slowest = std::max(slowest, t.seconds);
        }
    if (fastest > 0) largestSpread_ = std::max(largestSpread_, slowest / fastest);
}

void EvenProcessorKeeper::letGo()
{
    if (off_) return;
    KeepOn(StartingProcessors());
    lastProbe_ = -1;
}
