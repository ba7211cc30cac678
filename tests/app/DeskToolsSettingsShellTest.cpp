// The Tools page in the launched shell: its rows reach the shell's own desk
// tools (a built tool opens its window or starts its capture, one not built
// yet says so in its note), and its notch buttons switch the notch on and
// ask it for a tab.

#include "app/ShellDelegateFixture.h"

#include "app/DeskToolsHost.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "platform/AppNotifications.h"
#include "settings/DeskToolsSettings.h"
#include "settings/EditorView.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "tools/TeleprompterWindowController.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/SettingsToggle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class DeskToolsSettingsShellTest : public ShellDelegateFixture {
protected:
    // The Tools page of the shell's settings window, opened as the store opens it.
    DeskToolsSettings* toolsPage(AppDelegate& delegate)
    {
        delegate.store().showSettings(SettingsPage::tools);
        // The window is shown once the desktop is known to be an ordinary
        // one. On this small screen it is narrower than the sidebar and the
        // page side by side: the sidebar floats over the page, which takes
        // clicks once the user puts the sidebar away.
        DeskToolsSettings* page = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            EditorView* editor = delegate.editor() ? delegate.editor()->findChild<EditorView*>() : nullptr;
            if (editor && editor->isVisible() && editor->workspace()->overlays())
                editor->workspace()->dismissButton()->click();
            page = editor ? editor->findChild<DeskToolsSettings*>() : nullptr;
            return page && page->isVisible() && page->isEnabled();
        }, 3000);
        return shown ? page : nullptr;
    }

    static QPushButton* openButton(DeskToolsSettings& page, const QString& title)
    {
        for (const DeskToolsSettings::ToolRow& row : page.toolRows()) {
            if (row.title == title)
                return row.open;
        }
        return nullptr;
    }

    static QStringList notes()
    {
        QStringList shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                shown.append(box->text());
        }
        return shown;
    }
};

TEST_F(DeskToolsSettingsShellTest, EachRowReachesTheShellsTool)
{
    AppDelegate& delegate = launch();
    DeskToolsSettings* page = toolsPage(delegate);
    ASSERT_NE(page, nullptr);
    DeskToolsHost& host = delegate.deskTools();
    OCRWindowController& ocr = host.textRecognition();
    const auto shown = [](QWidget* window) { return window && window->isVisible(); };
    struct Row {
        const char* title;
        const char* note; // empty: no note
        std::function<bool()> reached;
    };
    const Row rows[] = {
        {"Local utilities", "", [&] { return shown(host.localUtilities().window()); }},
        {"Text from an image or region", "", [&] { return shown(ocr.window()); }},
        {"PDF workbench", "", [&] { return shown(host.pdfWorkbench().window()); }},
        {"Teleprompter", "", [&] {
             return host.teleprompter() && host.teleprompter()->window()
                 && host.teleprompter()->window()->isShown();
         }},
        // A capture starts without the window. This shell has no screen
        // backend, so there is no display under the pointer for the
        // display capture to read: it does nothing.
        {"Copy text from area", "", [&] {
             const bool capturing = ocr.model().isCapturing()
                 && ocr.model().sourceName() == QStringLiteral("Screen region");
             ocr.cancelCapture();
             return capturing;
         }},
        {"Copy text from screen", "", [&] { return !ocr.model().isBusy(); }},
    };
    for (const Row& row : rows) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget) || widget == ocr.window() || widget == host.pdfWorkbench().window())
                widget->hide();
        }
        QPushButton* open = openButton(*page, QString::fromUtf8(row.title));
        ASSERT_NE(open, nullptr) << row.title;
        open->click();
        EXPECT_TRUE(row.reached()) << row.title;
        const QString note = QString::fromUtf8(row.note);
        EXPECT_EQ(notes(), note.isEmpty() ? QStringList() : QStringList{note}) << row.title;
    }
}

TEST_F(DeskToolsSettingsShellTest, MusicSwitchesTheNotchOnAndAsksForItsMusicTab)
{
    AppDelegate& delegate = launch();
    DeskToolsSettings* page = toolsPage(delegate);
    ASSERT_NE(page, nullptr);
    NotchPreferences& notch = delegate.store().notchPreferences();
    notch.setEnabled(false);
    EXPECT_FALSE(page->openNotchButton()->isEnabled());
    QSignalSpy posted(&delegate.store().notifications(), &AppNotifications::posted);
    QPushButton* music = page->featureButtons().front();
    ASSERT_EQ(music->text(), QStringLiteral("Music"));
    music->click();
    EXPECT_TRUE(notch.enabled());
    EXPECT_TRUE(page->notchEnabledToggle()->isChecked());
    bool asked = false;
    for (const QList<QVariant>& post : std::as_const(posted)) {
        if (post.at(0).toString() == QStringLiteral("PierLane.openNotch"))
            asked = post.at(2).toMap().value(QStringLiteral("activity")).toString() == QStringLiteral("Music");
    }
    EXPECT_TRUE(asked);
}

} // namespace
