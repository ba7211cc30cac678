#pragma once

// The floating recording controls over a session, the editing model's test
// bench (its editor, with panels the test scripts) and system readers of the
// test's own: two displays (a 1440 × 900 main one with a
// 25-point bar at the top, and a 1920 × 1080 one to its right with a 40-point
// bar at the bottom), a pointer the test places, and a save panel that holds
// every request.

#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryFloatingPanelRole.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingSavePanel.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/window/RecorderFloatingController.h"
#include "recorder/window/RecorderFloatingPanel.h"
#include "recorder/window/RecorderFloatingView.h"
#include "widgets/OverlayPrivacyController.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

class HeldTakeSavePanel : public RecordingSavePanel {
public:
    void present(const RecordingSavePanelRequest&, std::function<void(std::optional<QUrl>)> completion) override
    {
        ++presented;
        pending = std::move(completion);
    }
    void close() override { pending = nullptr; }

    int presented = 0;
    std::function<void(std::optional<QUrl>)> pending;
};

class FloatingFixture : public testing::Test, protected test::VideoEditModelFixture {
protected:
    using Screen = RecorderFloatingController::Screen;

    void SetUp() override
    {
        RecordingSession::Services sessionServices;
        sessionServices.savePanel = &savePanel;
        sessionServices.screenAccessAllowed = [] { return true; };
        session = std::make_unique<RecordingSession>(sessionServices);
        editor = &model();
        setReduceMotion(true);
        RecorderFloatingController::Services services;
        services.windowRole = &role;
        services.privacy = &privacy;
        services.screens = [this] { return displays; };
        services.pointerLocation = [this] { return pointer; };
        controller = std::make_unique<RecorderFloatingController>(
            *session, *editor, [this] { ++recorderOpened; }, appearance, services);
    }

    void TearDown() override
    {
        controller.reset();
        QApplication::processEvents();
    }

    void setReduceMotion(bool on)
    {
        AppearanceSettings settings;
        settings.dark = true;
        settings.reduceMotion = on;
        appearance.set(settings);
    }

    // The controls asked for and shown at rest.
    RecorderFloatingPanel& shown()
    {
        controller->showControls();
        RecorderFloatingPanel* panel = controller->panel();
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(panel && panel->isVisible());
        return *panel;
    }

    RecorderFloatingView* view() const
    {
        RecorderFloatingPanel* panel = controller->panel();
        return panel ? qobject_cast<RecorderFloatingView*>(panel->contentView()) : nullptr;
    }

    bool panelShown() const { return controller->panel() && controller->panel()->isVisible(); }

    HeldTakeSavePanel savePanel;
    std::unique_ptr<RecordingSession> session;
    VideoEditModel* editor = nullptr;
    MemorySystemAppearance appearance;
    MemoryFloatingPanelRole role;
    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy{defaults};
    QList<Screen> displays{Screen{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)},
                           Screen{QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1040)}};
    QPoint pointer{700, 400};
    int recorderOpened = 0;
    std::unique_ptr<RecorderFloatingController> controller;
};

} // namespace pierlane::testsupport
