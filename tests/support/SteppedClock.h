#pragma once

// For tests of eased motion: Qt's animation clock, stepped by hand.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

namespace pierlane::testsupport {

// Qt's animation clock, moved only by step(). A long animation of its own
// keeps Qt's animation timers going, so that an animation started by the
// code under test counts its time from the next step on.
class SteppedClock : public QAnimationDriver {
public:
    SteppedClock()
    {
        install();
        m_keeper.setStartValue(0.0);
        m_keeper.setEndValue(1.0);
        m_keeper.setDuration(1'000'000);
        m_keeper.setLoopCount(-1);
        m_keeper.start();
        settle();
    }
    ~SteppedClock() override
    {
        m_keeper.stop();
        uninstall();
    }
    qint64 elapsed() const override { return m_ms; }
    // Lets animations just started join the clock, then moves it.
    void step(qint64 ms)
    {
        QCoreApplication::processEvents();
        m_ms += ms;
        advance();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        advance();
    }

private:
    qint64 m_ms = 0;
    QVariantAnimation m_keeper;
};

} // namespace pierlane::testsupport
