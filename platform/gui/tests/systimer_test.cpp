// A timer that works for a control waits while the user is asked something in front of that
// control, and ticks again once the question is answered.

#include "platform/gui/msgbox.h"
#include "platform/gui/systimer.h"

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tv;

namespace {

// Timers run by hand; each counts its ticks.
class TimerHeld : public ::testing::Test {
protected:
    void SetUp() override { SysTimer::SetManualMode(true); }
    void TearDown() override
    {
        SetMsgBoxHook(nullptr);
        SysTimer::SetManualMode(false);
    }
    struct Counted {
        explicit Counted(QWidget* owner)
        {
            timer.setOwner(owner);
            timer.setInterval(800);
            timer.setEnabled(true);
        }
        SysTimer timer;
        int ticks = 0;
        Connection counting = timer.Timer.connect([this] { ++ticks; });
    };
};

} // namespace

// A message box, also one the hook answers, holds the ticks of a timer with an owner; one
// without an owner ticks on. The next tick after the answer runs.
TEST_F(TimerHeld, AMessageBoxHoldsTheTimerOfAControl)
{
    QWidget window;
    Counted owned(&window), free(nullptr);
    int duringQuestion = -1;
    SetMsgBoxHook([&](const QString&, int, const QString&) {
        duringQuestion = SysTimer::TickAll();
        return vbYes;
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Löschen?"), vbYesNo), vbYes);
    EXPECT_EQ(duringQuestion, 1);
    EXPECT_EQ(owned.ticks, 0);
    EXPECT_EQ(free.ticks, 1);
    EXPECT_EQ(SysTimer::TickAll(), 2);
    EXPECT_EQ(owned.ticks, 1);
}

// A modal window holds the timers of the controls it stands in front of: those of the window
// behind it, not those that lie in it or in a window opened from it. A window-modal one holds
// only the windows it was opened from.
TEST_F(TimerHeld, AModalWindowHoldsTheTimersOfTheControlsBehindIt)
{
    QWidget main, other;
    auto* control = new QWidget(&main);
    main.show();
    other.show();
    QDialog modal(&main);
    auto* inModal = new QWidget(&modal);
    QDialog opened(&modal);
    Counted behind(control), inside(inModal), fromModal(&opened), elsewhere(&other);
    const auto ticked = [&] {
        std::vector<int> ticks;
        for (Counted* c : {&behind, &inside, &fromModal, &elsewhere}) {
            ticks.push_back(c->ticks);
            c->ticks = 0;
        }
        return ticks;
    };
    struct Case {
        const char* name;
        Qt::WindowModality modality;
        std::vector<int> ticks;  // behind, inside, from the modal, elsewhere
    };
    const Case cases[] = {
        {"application modal", Qt::ApplicationModal, {0, 1, 1, 0}},
        {"window modal", Qt::WindowModal, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modal.setWindowModality(c.modality);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        SysTimer::TickAll();
        EXPECT_EQ(ticked(), c.ticks);
        modal.hide();
        SysTimer::TickAll();
        EXPECT_EQ(ticked(), (std::vector<int>{1, 1, 1, 1}));
    }
}
