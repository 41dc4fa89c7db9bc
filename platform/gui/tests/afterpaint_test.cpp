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
    t.restart();
    while (!w.dropped.expired() && t.elapsed() < 5000) QApplication::processEvents();
    EXPECT_TRUE(w.dropped.expired());
}

TEST(ReleaseAfterPaint, OffTheApplicationsThreadOrOnRequestItIsFreedAtOnce)
{
    std::weak_ptr<int> offThread;
    std::thread([&] {
        auto value = std::make_shared<int>(1);
        offThread = value;
        ReleaseAfterPaint(std::shared_ptr<const void>(std::move(value)));
    }).join();
    EXPECT_TRUE(offThread.expired());

    auto value = std::make_shared<int>(2);
    const std::weak_ptr<int> held = value;
    ReleaseAfterPaint(std::shared_ptr<const void>(std::move(value)));
    EXPECT_FALSE(held.expired());
    ReleaseDroppedNow();
    EXPECT_TRUE(held.expired());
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
    ReleaseDroppedNow();
    EXPECT_TRUE(dropped.back().expired());
}
