/*
 * Checks how EvenProcessors picks processors from fixed timings, that KeepOn moves threads started
 * before and after it and can restore the starting set, and that TimeProcessors leaves the calling
 * thread's affinity as it found it, each read back through affinityOf.
 */
#include "bench/evenprocessors.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace {

// The processors a thread may run on, in ascending order; an empty list when the affinity cannot
// be read, so a failed read fails any comparison with a non-empty list.
std::vector<int> affinityOf(pthread_t thread)
{
    cpu_set_t set;
    if (pthread_getaffinity_np(thread, sizeof set, &set) != 0) return {};
    std::vector<int> processors;
    for (int p = 0; p < CPU_SETSIZE; ++p)
        if (CPU_ISSET(p, &set)) processors.push_back(p);
    return processors;
}

TEST(EvenProcessors, KeepsTheLargestGroupThatRanAlike)
{
    struct Case {
        const char* what;
        std::vector<ProcessorTiming> timings;
        std::vector<int> kept;
    };
    // The edge case traced: 14 against 12 is a sixth slower and is left out, while 13.5 against 12
    // is an eighth slower and is kept with processor 0.
    const Case cases[] = {
        {"four fast, four slow: the fast four",
         {{0, 17.9}, {1, 28.2}, {2, 27.3}, {3, 19.6}, {4, 27.2}, {5, 17.9}, {6, 26.4}, {7, 18.6}},
         {0, 3, 5, 7}},
        {"two fast, six slow: the six",
         {{0, 25}, {1, 26}, {2, 20}, {3, 27}, {4, 25.5}, {5, 26.5}, {6, 27.5}, {7, 19}},
         {0, 1, 3, 4, 5, 6}},
        {"all alike: all", {{0, 20}, {1, 21}, {2, 22}, {3, 20.5}}, {0, 1, 2, 3}},
        {"one slowed by a busy neighbour among alike ones: the others",
         {{0, 20}, {1, 40}, {2, 21}, {3, 20.5}}, {0, 2, 3}},
        {"a group's edge: a sixth slower is apart, an eighth is not",
         {{0, 12}, {1, 14}, {2, 13.5}}, {0, 2}},
        {"no two alike: the two fastest", {{0, 40}, {1, 10}, {2, 20}, {3, 30}}, {1, 2}},
        {"one processor: that one", {{3, 20}}, {3}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(EvenProcessors(c.timings), c.kept) << c.what;
}

// Threads already running are moved with the ones started later, and letting go gives each
// back every processor the process started with.
TEST(EvenProcessors, KeepingMovesEveryThreadOfTheProcessAndLettingGoGivesThemBack)
{
    const std::vector<int> starting = StartingProcessors();
    ASSERT_FALSE(starting.empty());
    std::atomic<bool> stop{false};
    const auto spin = [&stop] {
        while (!stop) std::this_thread::yield();
    };
    std::thread before(spin), after;
    // Whatever fails, the threads end and the tests after this one run on every processor.
    const auto ended = qScopeGuard([&] {
        stop = true;
        before.join();
        if (after.joinable()) after.join();
        // Runs even when an ASSERT returns early, so later tests get every starting processor
        // back.
        KeepOn(starting);
    });
    // A single processor, the last one the process started with, so that being kept on it differs
    // from the start whenever more than one is available.
    const std::vector<int> one = {starting.back()};
    ASSERT_TRUE(KeepOn(one));
    // Started only after KeepOn, so it checks that new threads take the kept processors, while
    // before was already running.
    after = std::thread(spin);
    EXPECT_EQ(affinityOf(pthread_self()), one);
    EXPECT_EQ(affinityOf(before.native_handle()), one);
    EXPECT_EQ(affinityOf(after.native_handle()), one);
    ASSERT_TRUE(KeepOn(starting));
    EXPECT_EQ(affinityOf(before.native_handle()), starting);
    EXPECT_EQ(affinityOf(after.native_handle()), starting);
}

TEST(EvenProcessors, TimingAProcessorLeavesTheCallingThreadWhereItCouldRun)
{
    const std::vector<int> starting = StartingProcessors();
    const std::vector<ProcessorTiming> timings = TimeProcessors(starting);
    ASSERT_EQ(timings.size(), starting.size());
    for (const ProcessorTiming& t : timings) EXPECT_GT(t.seconds, 0);
    // Whatever TimeProcessors did to time each processor, the calling thread must end with its
    // starting set.
    EXPECT_EQ(affinityOf(pthread_self()), starting);
}

} // namespace
