#pragma once

// A notch controller on in-memory parts: a store on in-memory defaults, a
// display of 1440 x 900 without a camera housing, an in-memory pointer and
// button watch, and a scripted clock that drives every timer of the
// controller and of its frame animator.

#include "dock/model/DockStore.h"
#include "dock/services/DockMusicServices.h"
#include "dock/model/NotchPreferences.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchPresentation.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryKeyboardMonitor.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWindowStacking.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "platform/memory/MemoryWindowKeyboardFocus.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/AreaWidgetServices.h"
#include "support/StoreRecorder.h"
#include "support/TestEnvironment.h"
#include "clipboard/ClipboardManagerService.h"
#include "tools/script/TeleprompterModel.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace pierlane::testsupport {

// The scripted time shared by the work queue and the frame clocks.
struct NotchScriptedTime {
    double now = 100;
};

// Runs scheduled work when the scripted time reaches it, in order of due
// time (then of scheduling).
class NotchScriptedWorkQueue final : public NotchWorkQueue {
public:
    explicit NotchScriptedWorkQueue(std::shared_ptr<NotchScriptedTime> time)
        : m_time(std::move(time))
    {
    }

    quint64 schedule(double delay, std::function<void()> work) override
    {
        const quint64 ticket = ++m_next;
        m_items.emplace(ticket, Item{m_time->now + std::max(0.0, delay), ticket, std::move(work)});
        return ticket;
    }
    void cancel(quint64 ticket) override { m_items.erase(ticket); }

    // Moves the time to `until`, running every item due on the way at its
    // own time.
    void advanceTo(double until)
    {
        for (;;) {
            auto next = m_items.end();
            for (auto it = m_items.begin(); it != m_items.end(); ++it) {
                if (it->second.due <= until
                    && (next == m_items.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_items.end())
                break;
            Item item = std::move(next->second);
            m_items.erase(next);
            m_time->now = std::max(m_time->now, item.due);
            item.work();
        }
        m_time->now = std::max(m_time->now, until);
    }
    qsizetype pending() const { return qsizetype(m_items.size()); }

private:
    struct Item {
        double due = 0;
        quint64 ticket = 0;
        std::function<void()> work;
    };
    std::shared_ptr<NotchScriptedTime> m_time;
    quint64 m_next = 0;
    std::map<quint64, Item> m_items;
};

// A frame clock on the scripted time; the fixture ticks it by hand.
class NotchScriptedFrameClock final : public NotchFrameClock {
public:
    struct Shared {
        std::shared_ptr<NotchScriptedTime> time;
        std::function<void()> tick;
        double interval = 0;
    };
    explicit NotchScriptedFrameClock(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }
    double uptime() const override { return m_shared->time->now; }
    void start(double interval, std::function<void()> tick) override
    {
        m_shared->interval = interval;
        m_shared->tick = std::move(tick);
    }
    void setInterval(double interval) override { m_shared->interval = interval; }
    void stop() override
    {
        m_shared->tick = nullptr;
        m_shared->interval = 0;
    }
    bool isRunning() const override { return static_cast<bool>(m_shared->tick); }
    double interval() const override { return m_shared->interval; }
    std::unique_ptr<NotchFrameClock> fresh() const override
    {
        return std::make_unique<NotchScriptedFrameClock>(m_shared);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

class NotchPanelControllerFixture : public ::testing::Test {
protected:
    static constexpr double screenWidth = 1440;
    static constexpr double screenHeight = 900;

    // The notification centre the store and the controller post on and
    // listen to.
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    QTemporaryDir folder{privateRoot() + QStringLiteral("/notch-XXXXXX")};
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    // The music services over the store, handed to the notch as the
    // application hands them; they outlive the store, which asks them what
    // plays.
    std::unique_ptr<DockMusicServices> music;
    std::unique_ptr<DockStore> store;
    // The agents' services over the store, which the notch's views show.
    std::unique_ptr<DockAgentServices> agents;
    // The store's live and personal-timer services, which the notch's views
    // are handed as the application hands them.
    std::unique_ptr<DockLiveServices> live;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<NotchPreferences> preferences;
    QWidget dock;
    MemoryPointerMonitor pointer;
    MemoryKeyboardMonitor keyboard;
    MemoryWindowCompositing compositing;
    MemoryWindowKeyboardFocus keyboardFocus;
    std::shared_ptr<NotchScriptedTime> time = std::make_shared<NotchScriptedTime>();
    std::shared_ptr<NotchScriptedWorkQueue> queue = std::make_shared<NotchScriptedWorkQueue>(time);
    std::shared_ptr<NotchScriptedFrameClock::Shared> frames
        = std::make_shared<NotchScriptedFrameClock::Shared>(NotchScriptedFrameClock::Shared{time, {}, 0});
    bool reduceMotion = true;
    bool permissionPending = false;
    bool recordingBusy = false;
    std::optional<NotchDisplayReading> display;
    QStringList traceLines;
    // The application's script reader the notch's script tab reads.
    std::unique_ptr<TeleprompterModel> reader;
    std::unique_ptr<NotchPanelController> controller;

    void SetUp() override
    {
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        environment.notifications = &notifications;
        environment.musicPlayback = [this] { return music ? music->playback() : DockMusicPlayback(); };
        store = std::make_unique<DockStore>(false, folder.path() + QStringLiteral("/PierLane/configuration.json"),
                                            environment);
        agents = std::make_unique<DockAgentServices>(*store);
        live = std::make_unique<DockLiveServices>(*store);
        music = std::make_unique<DockMusicServices>(*store, DockMusicServices::Environment{});
        recorder = storeRecorder(*store);
        preferences = std::make_unique<NotchPreferences>(&defaults);
        preferences->setEnabled(true);
        reader = std::make_unique<TeleprompterModel>(defaults);
        NotchDisplayReading reading;
        reading.id = 1;
        reading.frame = QRectF(0, 0, screenWidth, screenHeight);
        reading.scale = 1;
        display = reading;
        pointer.place(QPoint(20, 500));
    }

    void TearDown() override { controller.reset(); }

    NotchPanelEnvironment environment()
    {
        NotchPanelEnvironment environment;
        environment.pointer = &pointer;
        environment.keyboard = &keyboard;
        environment.compositing = &compositing;
        environment.keyboardFocus = &keyboardFocus;
        environment.workQueue = queue;
        environment.uptime = [t = time] { return t->now; };
        environment.display = [this] { return display; };
        environment.reduceMotion = [this] { return reduceMotion; };
        environment.recordingBusy = [this] { return recordingBusy; };
        environment.permissionPending = [this] { return permissionPending; };
        environment.registerWindow = [](QWidget*) {};
        environment.trace = [this](const QString& line) { traceLines.append(line); };
        environment.scriptReader = reader.get();
        environment.services = withLiveServices(*live, withAgentServices(*agents, withSessionServices(*store)));
        environment.services.nowPlaying = music->nowPlaying();
        environment.services.lyrics = music->lyrics();
        return environment;
    }

    NotchPanelController& make()
    {
        controller = std::make_unique<NotchPanelController>(
            *store, *recorder, clipboard, dock, *preferences, privacy, nullptr,
            NotchFrameAnimator(std::make_unique<NotchScriptedFrameClock>(frames)), environment());
        return *controller;
    }

    // The controller over `stacking`, open on its home tab: the panel's
    // window, which the stacking tests look at; none when it did not open.
    QWindow* openOver(MemoryWindowStacking& stacking)
    {
        NotchPanelEnvironment given = environment();
        given.stacking = &stacking;
        controller = std::make_unique<NotchPanelController>(
            *store, *recorder, clipboard, dock, *preferences, privacy, nullptr,
            NotchFrameAnimator(std::make_unique<NotchScriptedFrameClock>(frames)), std::move(given));
        if (!controller->requestOpen(NotchActivity::home, false))
            return nullptr;
        finishAnimation();
        return controller->panel()->windowHandle();
    }

    NotchPresentation& presentation() { return controller->presentation(); }

    // Steps of the scripted time; every step ticks the frame clock once
    // when it runs.
    void advance(double seconds)
    {
        const double until = time->now + seconds;
        do {
            const double step = frames->tick && frames->interval > 0 ? std::min(frames->interval, until - time->now)
                                                                      : until - time->now;
            queue->advanceTo(time->now + step);
            if (frames->tick) {
                const std::function<void()> tick = frames->tick;
                tick();
            }
        } while (time->now < until);
    }
    // Runs the frame animation to its end.
    void finishAnimation(double limit = 3)
    {
        const double until = time->now + limit;
        while (controller->frameAnimator().isAnimating() && time->now < until)
            advance(1.0 / 60);
    }

    // The point at the middle of the resting outline, and one far away.
    QPoint notchCentre() const
    {
        const QRectF frame = controller->restingGeometry()->frame;
        return QPoint(int(frame.center().x()), int(frame.top() + frame.height() / 2));
    }
    static QPoint farAway() { return QPoint(40, 600); }

    // The pointer moves; the move is announced as the system would.
    void moveTo(const QPoint& position)
    {
        advance(0.02); // evaluations closer than 1/60 s are skipped
        pointer.moveTo(position);
    }
    void click()
    {
        keyboard.pressMouse(Qt::LeftButton);
        keyboard.releaseMouse(Qt::LeftButton);
    }
};

} // namespace pierlane::testsupport
