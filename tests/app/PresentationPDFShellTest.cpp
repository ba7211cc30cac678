// The Presentations to PDF window as the shell builds it: opened with files
// by the desk tools, exporting through the application root's one service,
// which in this shell has no office program to run.
#include "app/ShellDelegateFixture.h"

#include "app/ApplicationRoot.h"
#include "app/DeskToolsHost.h"
#include "dock/model/presentation/PresentationPDFService.h"
#include "support/TestEnvironment.h"
#include "tools/presentations/PresentationPDFModel.h"
#include "tools/presentations/views/PresentationPDFWindowController.h"

#include <QTemporaryDir>
#include <QWidget>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class PresentationPDFShellTest : public ShellDelegateFixture {};

} // namespace

TEST_F(PresentationPDFShellTest, TheWindowOpensWithTheFilesAndExportsThroughTheRootsService)
{
    AppDelegate& delegate = launch();
    DeskToolsHost& host = delegate.deskTools();
    QTemporaryDir folder;
    const QUrl deck = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Deck.pptx")));
    host.showPresentationPDF({deck});
    QWidget* window = host.presentationPDF().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Presentations to PDF"));
    PresentationPDFModel& model = host.presentationPDFModel();
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].url, deck);

    // The in-memory root finds no office program.
    EXPECT_TRUE(m_application->root().presentationPDF().program().isEmpty());
    model.chooseDestination(QUrl::fromLocalFile(folder.path()));
    model.exportItems(false);
    ASSERT_TRUE(waitUntil([&] { return !model.isBusy(); }, 10'000));
    EXPECT_EQ(model.items()[0].state,
              PresentationPDFItem::State::failed(QStringLiteral("LibreOffice is required. Install it, then retry.")));
    EXPECT_EQ(model.status(), QStringLiteral("0 PDFs exported; 1 need attention."));
}
