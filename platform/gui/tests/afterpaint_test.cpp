// What a widget drops while its change is painted is freed after the paint, in the event loop's
// next turn, and at once where no event loop of the application can free it.

#include "platform/gui/afterpaint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace tv;

namespace {

// Turns the event loop until `dropped` is freed; whether it was.
bool freedOnceTheLoopTurns(const std::weak_ptr<int>& dropped)
{
    QElapsedTimer t;
    t.start();
    while (!dropped.expired() && t.elapsed() < 5000) QApplication::processEvents();
    return dropped.expired();
}

// Notes, at each paint, whether what was dropped is still held.
class Watched : public QWidget {
public:
    std::weak_ptr<int> dropped;
    int paints = 0;
    bool heldAtPaint = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        heldAtPaint = !dropped.expired();
    }
};

} // namespace

TEST(ReleaseAfterPaint, WhatIsDroppedLivesUntilThePaintPostedBeforeItIsDone)
{
    Watched w;
    w.resize(50, 20);
    w.show();
    QElapsedTimer t;
    t.start();
    while (w.paints == 0 && t.elapsed() < 5000) QApplication::processEvents();
    ASSERT_GT(w.paints, 0);

    auto value = std::make_shared<int>(7);
    w.dropped = value;
    w.update();
    ReleaseAfterPaint(std::shared_ptr<const void>(std::move(value)));
    EXPECT_FALSE(w.dropped.expired()) << "freed before the loop turned";
    const int before = w.paints;
    // The turn that paints: the value is freed only in a later one.
    QApplication::processEvents();
    EXPECT_GT(w.paints, before);
    EXPECT_TRUE(w.heldAtPaint);
    EXPECT_FALSE(w.dropped.expired()) << "freed in the turn that paints";
    EXPECT_TRUE(freedOnceTheLoopTurns(w.dropped));
}

TEST(ReleaseAfterPaint, OffTheApplicationsThreadItIsFreedAtOnce)
{
    std::weak_ptr<int> offThread;
    std::thread([&] {
        auto value = std::make_shared<int>(1);
        offThread = value;
        ReleaseAfterPaint(std::shared_ptr<const void>(std::move(value)));
    }).join();
    EXPECT_TRUE(offThread.expired());
}

TEST(ReleaseAfterPaint, ALoopThatDoesNotTurnHoldsOnlyTheLastFew)
{
    std::vector<std::weak_ptr<int>> dropped;
    for (int i = 0; i < 100; ++i) {
        auto value = std::make_shared<int>(i);
        dropped.push_back(value);
        ReleaseAfterPaint(std::shared_ptr<const void>(std::move(value)));
    }
    EXPECT_TRUE(dropped.front().expired());
    EXPECT_FALSE(dropped.back().expired());
    EXPECT_TRUE(freedOnceTheLoopTurns(dropped.back()));
}
