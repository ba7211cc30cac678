#pragma once

// A scripted world for the dock visibility controller: a clock that moves
// only when the test advances it and runs the work scheduled on it in time
// order, a pointer and buttons the test places, the desktop the window
// manager reports and the window state it reads.

#include "dock/visibility/DockVisibilityEnvironment.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace pierlane::testsupport {

class ScriptedDockClock {
public:
    double now = 1000;
    double wall = 5000;

    DockScheduler scheduler()
    {
        return [this](double seconds, QObject* context, std::function<void()> work) {
            m_entries.push_back(
                {now + std::max(seconds, 0.0), m_order++, QPointer<QObject>(context), context != nullptr, std::move(work)});
        };
    }

    // Moves the clock by `seconds`, running every piece of work that falls
    // due on the way at its own time.
    void advance(double seconds)
    {
        const double end = now + seconds;
        // Work that keeps scheduling itself without time passing is a fault.
        int runs = 0;
        for (;;) {
            if (++runs > 100000) {
                ADD_FAILURE() << "scheduled work never settles";
                break;
            }
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->due <= end + 1e-12
                    && (next == m_entries.end() || it->due < next->due
                        || (it->due == next->due && it->order < next->order)))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            Entry entry = std::move(*next);
            m_entries.erase(next);
            if (entry.due > now) {
                wall += entry.due - now;
                now = entry.due;
            }
            if (!entry.hasContext || entry.context)
                entry.work();
        }
        if (end > now) {
            wall += end - now;
            now = end;
        }
    }

    std::size_t scheduled() const { return m_entries.size(); }

private:
    struct Entry {
        double due;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> work;
    };
    std::vector<Entry> m_entries;
    quint64 m_order = 0;
};

struct ScriptedDockWorld {
    ScriptedDockClock clock;
    QPointF pointer{200, 100};
    int buttons = 0;
    bool shift = false;
    bool reduceMotion = false;
    // What the window manager says about the desktop.
    std::optional<DesktopSpace> space = DesktopSpace{1, false};
    bool overlap = false;
    // Reads follow `space`; when false they report `snapshot` instead.
    bool readsFollowSpace = true;
    WindowStateSnapshot snapshot;
    // Reads are answered at once unless held (then `answerHeld` sends them).
    bool holdReads = false;
    std::vector<std::function<void(WindowStateSnapshot)>> heldReads;
    int reads = 0;
    QList<QString> traceLines;

    WindowStateSnapshot reading() const
    {
        if (!readsFollowSpace)
            return snapshot;
        WindowStateSnapshot result;
        result.overlap = overlap;
        if (space) {
            result.spaceID = space->id;
            result.fullscreen = space->fullscreen;
            result.spaceVerified = true;
        }
        return result;
    }

    void answerHeld()
    {
        auto held = std::move(heldReads);
        heldReads.clear();
        for (auto& done : held)
            done(reading());
    }

    DockVisibilityEnvironment environment(bool observesSystemEvents = false)
    {
        DockVisibilityEnvironment environment;
        environment.observesSystemEvents = observesSystemEvents;
        environment.panelExposed = [](QWidget* panel) { return panel && panel->isVisible(); };
        environment.reduceMotion = [this] { return reduceMotion; };
        environment.now = [this] { return clock.now; };
        environment.wallClock = [this] { return clock.wall; };
        environment.schedule = clock.scheduler();
        environment.pointerLocation = [this] { return pointer; };
        environment.pressedMouseButtons = [this] { return buttons; };
        environment.shiftPressed = [this] { return shift; };
        environment.panelOnSpace = [](QWidget*, quint64) { return std::optional<bool>(); };
        environment.currentSpace = [this](QScreen*) { return space; };
        environment.windowState = [this](const WindowStateRequest&, std::function<void(WindowStateSnapshot)> done) {
            ++reads;
            if (holdReads)
                heldReads.push_back(std::move(done));
            else
                done(reading());
        };
        environment.screens = [] { return QList<QScreen*>{QGuiApplication::primaryScreen()}; };
        environment.frontPID = [] { return std::optional<qint64>(); };
        environment.trace = [this](const QString& line) { traceLines.append(line); };
        return environment;
    }
};

} // namespace pierlane::testsupport
