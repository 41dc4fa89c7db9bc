#pragma once

#include "platform/db/backgroundreads.h"

#include <functional>

namespace tv::test {

// Reads beside the asking connection, waited for without an event loop and counted, for a
// test that asks whether (and how often) a read went to the background. While it lives,
// every read longer than its patience is waited for: counted in `waits`, `onWait` called,
// then polled to its end. The program's way of waiting comes back when it goes.
class CountedBackgroundWaits {
public:
    explicit CountedBackgroundWaits(int patienceMs = -1) { waitAfter(patienceMs); }
    ~CountedBackgroundWaits() { SetBackgroundReads(nullptr, 0); }
    CountedBackgroundWaits(const CountedBackgroundWaits&) = delete;
    CountedBackgroundWaits& operator=(const CountedBackgroundWaits&) = delete;

    // Waits only for reads longer than `patienceMs` (negative: every read).
    void waitAfter(int patienceMs)
    {
        SetBackgroundReads(
            [this](const std::function<bool()>& finished) {
                ++waits;
                if (onWait) onWait();
                while (!finished()) {}
            },
            patienceMs);
    }

    int waits = 0;
    std::function<void()> onWait;
};

} // namespace tv::test
