// The tools preview mode's composition, offscreen over the session's tool
// backends: what it builds and what it leaves out of the live product, the
// preview store that saves nothing, and the window's buttons reaching the
// product's own tool windows.

#include "app/DeskToolsHost.h"
#include "app/NativeToolsPreviewMode.h"
#include "devtools/render/NativeToolsPreviewView.h"
#include "dock/model/DockStore.h"
#include "platform/DataFolder.h"
#include "platform/ModuleMediaAssetReader.h"
#include "platform/ModuleMediaFileEncoder.h"
#include "recorder/window/RecorderWindowController.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QStringList visibleTitles()
{
    QStringList titles;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            titles.append(widget->windowTitle());
    return titles;
}

// A fresh data folder while it lives: other tests of this program write
// their documents into the shared one.
class FreshDataFolder {
public:
    FreshDataFolder()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
    }
    ~FreshDataFolder() { qputenv("XDG_DATA_HOME", m_previous); }
    bool isValid() const { return m_folder.isValid(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

} // namespace

TEST(NativeToolsPreviewMode, TheToolBackendsLeaveTheLiveProductOut)
{
    const ApplicationRoot::Backends backends = ApplicationRoot::toolBackends();
    // What the tool windows and the recorder's editor work with.
    EXPECT_NE(backends.defaults, nullptr);
    EXPECT_NE(backends.appearance, nullptr);
    EXPECT_NE(backends.overlayPrivacy, nullptr);
    EXPECT_NE(backends.fileReveal, nullptr);
    EXPECT_NE(backends.digests, nullptr);
    EXPECT_NE(backends.mediaEncoder, nullptr);
    EXPECT_NE(backends.mediaReader, nullptr);
    EXPECT_NE(backends.audioTimeStretch, nullptr);
    EXPECT_NE(backends.textRecognizer, nullptr);
    EXPECT_NE(backends.pdfEngine, nullptr);
    EXPECT_NE(backends.pdfRenderer, nullptr);
    EXPECT_NE(backends.delegate.permissions, nullptr);
    EXPECT_NE(backends.delegate.screenCapture, nullptr);
    // Nothing of the live product: no clipboard history, keyring, login
    // session, workspace or dock role, no hot keys, pointer watch, tray,
    // status window, calendars, agent host or media helper.
    EXPECT_EQ(backends.clipboard, nullptr);
    EXPECT_EQ(backends.keychain, nullptr);
    EXPECT_EQ(backends.loginSession, nullptr);
    EXPECT_EQ(backends.workspace, nullptr);
    EXPECT_EQ(backends.dockWindowRole, nullptr);
    EXPECT_EQ(backends.defaultApplications, nullptr);
    EXPECT_EQ(backends.delegate.hotKeys, nullptr);
    EXPECT_EQ(backends.delegate.pointerMonitor, nullptr);
    EXPECT_EQ(backends.delegate.trayWatch, nullptr);
    EXPECT_EQ(backends.delegate.statusWindowRole, nullptr);
    EXPECT_EQ(backends.delegate.calendarStore, nullptr);
    EXPECT_EQ(backends.delegate.agentReplyConnector, nullptr);
    EXPECT_EQ(backends.delegate.agentActivityReader, nullptr);
    EXPECT_FALSE(bool(backends.delegate.mediaHelper));
    // Offscreen there is no X display to record or copy to.
    EXPECT_EQ(backends.screenFrames, nullptr);
    EXPECT_EQ(backends.clipboardPasteboard, nullptr);
}

TEST(NativeToolsPreviewMode, TheRootShowsNothingSavesNothingAndLoadsNoMediaModule)
{
    FreshDataFolder data;
    ASSERT_TRUE(data.isValid());
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    EXPECT_TRUE(root.store().isPreview());
    EXPECT_EQ(root.deskTools().tools, &root.tools());
    // Past the store's save delay.
    QTest::qWait(DockStore::saveDebounceMs + 200);
    EXPECT_TRUE(visibleTitles().isEmpty()) << visibleTitles().join(QStringLiteral(", ")).toStdString();
    const std::optional<QString> folder = DataFolder::applicationSupport();
    ASSERT_TRUE(folder.has_value());
    EXPECT_FALSE(QFileInfo::exists(*folder + QStringLiteral("/configuration.json")));
    const NativeToolsPreviewServices services = root.services();
    EXPECT_EQ(services.tools, &root.tools());
    EXPECT_EQ(services.options, &root.recorder().options());
    EXPECT_EQ(services.recorder, &root.recorder());
    EXPECT_EQ(services.editor.reader, root.root().delegateEnvironment().mediaReader);
    EXPECT_EQ(services.editor.encoder, root.root().delegateEnvironment().mediaEncoder);
    const auto* encoder = dynamic_cast<const ModuleMediaFileEncoder*>(services.editor.encoder);
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(encoder->isLoaded());
    const auto* reader = dynamic_cast<const ModuleMediaAssetReader*>(services.editor.reader);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->isLoaded());
}

TEST(NativeToolsPreviewMode, EachToolButtonShowsTheProductsToolWindow)
{
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    NativeToolsPreviewSession session(QUrl(), root.services());
    session.show();
    auto* view = session.window()->findChild<NativeToolsPreviewView*>();
    ASSERT_NE(view, nullptr);
    for (const char* tool : {"Extract Text", "Recorder", "Local utilities", "PDF Workbench"}) {
        SCOPED_TRACE(tool);
        const QString title = QString::fromUtf8(tool);
        EXPECT_FALSE(visibleTitles().contains(title));
        view->button(title)->click();
        QTest::qWait(20);
        EXPECT_TRUE(visibleTitles().contains(title)) << visibleTitles().join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_TRUE(root.tools().recorder().window()->isVisible());
}
