// Opens the Ask Wendo window on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb) over the real converter, qpdf and the presentation
// export service, and goes through the workflow as a user would: two images
// handed over, the PDF copies recipe picked, the output folder chosen in the
// folder panel, the run to its end; then the PNG copies recipe run and
// cancelled at once. The window is saved as a picture in each phase.
// Standard output, one line each:
//   PHASE <phase>          the model reached the phase
//   SHOT <path>            a picture of the window was saved
//   SAVED <path> <format>  the finished run listed the file
//   STATUS <text>          the status line when a run ended
//   ERROR <text>           the error line when a run ended with one
//   DONE                   the walk is over; the probe quits
//   FAIL <what>            something did not happen in time; the probe quits
//
//   pierlane_wendo_window_probe <output folder> <pictures folder> <image>...

#include "dock/model/DockStore.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"
#include "tools/presentations/PresentationPDFService.h"
#include "tools/workflows/views/WendoTaskReview.h"
#include "tools/workflows/views/WendoTaskView.h"
#include "tools/workflows/views/WendoTaskWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

using namespace pierlane;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& what)
{
    say(QStringLiteral("FAIL ") + what);
    std::exit(1);
}

void waitFor(const std::function<bool()>& condition, const QString& what, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            fail(what);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString phaseName(WendoTaskPhase phase)
{
    switch (phase) {
    case WendoTaskPhase::selection: return QStringLiteral("selection");
    case WendoTaskPhase::checking: return QStringLiteral("checking");
    case WendoTaskPhase::review: return QStringLiteral("review");
    case WendoTaskPhase::running: return QStringLiteral("running");
    case WendoTaskPhase::cancelling: return QStringLiteral("cancelling");
    case WendoTaskPhase::finished: return QStringLiteral("finished");
    }
    return {};
}

QAbstractButton* card(WendoTaskView& view, const QString& recipe)
{
    for (QAbstractButton* button : view.recipeCards()) {
        if (button->objectName() == QStringLiteral("wendo.recipe.") + recipe)
            return button;
    }
    fail(QStringLiteral("no card for ") + recipe);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        fail(QStringLiteral("usage: <output folder> <pictures folder> <image>..."));
    const QString output = arguments[1];
    const QDir pictures(arguments[2]);
    QList<QUrl> images;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        images.append(QUrl::fromLocalFile(arguments[i]));

    MemorySystemAppearance appearance;
    appearance.set({true});
    MemoryFileReveal reveal;
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    DockStore::Environment environment;
    environment.defaults = &defaults;
    environment.systemDock = &systemDock;
    environment.notifications = &notifications;
    DockStore store(false,
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                        + QStringLiteral("/configuration.json"),
                    environment);

    ImageCodecs codecs;
    QpdfDocumentEngine engine;
    MemoryPdfPageRenderer renderer;
    FileConversionService conversion(codecs, renderer);
    WendoTaskExecutor::Services services;
    services.convertImage = WendoTaskExecutor::conversionThrough(conversion);
    services.pdfEngine = &engine;
    services.pdfRenderer = &renderer;
    // The office suite as installed, on the private profile in the cache
    // folder of the walk's own.
    PresentationPDFService::Environment office;
    office.program = PresentationPDFService::installedProgram();
    office.pdfEngine = &engine;
    office.notifications = &notifications;
    PresentationPDFService presentations(office);
    services.exportPresentation = WendoTaskExecutor::presentationsThrough(presentations);
    services.capabilities = WendoTaskPolicy::capabilitiesOf(codecs);
    WendoTaskWindowController controller(WendoTaskModel::workOver(codecs, engine, services), {&appearance, &reveal});
    WendoTaskModel& model = controller.model();

    int shots = 0;
    // Pictures of later phases show the body's end: the review's folder and
    // the saved files.
    const auto shoot = [&](const QString& name, bool end = false) {
        QWidget* window = controller.window();
        if (auto* body = window->findChild<QScrollArea*>(QStringLiteral("wendo.body"))) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            body->verticalScrollBar()->setValue(end ? body->verticalScrollBar()->maximum() : 0);
        }
        // The layouts as the next turn of the event loop would leave them,
        // without taking up the work's posted results.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The clear window over a black desktop, as a screen without a
        // compositor shows it.
        QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        window->render(&picture);
        const QString path = pictures.filePath(QStringLiteral("%1-%2.png").arg(++shots).arg(name));
        if (!picture.save(path))
            fail(QStringLiteral("picture ") + path);
        say(QStringLiteral("SHOT ") + path);
    };
    const auto phase = [&](WendoTaskPhase wanted) {
        waitFor([&] { return model.phase() == wanted; }, QStringLiteral("phase ") + phaseName(wanted));
        say(QStringLiteral("PHASE ") + phaseName(wanted));
    };
    const auto ended = [&] {
        say(QStringLiteral("STATUS ") + model.status());
        if (model.error())
            say(QStringLiteral("ERROR ") + *model.error());
    };

    if (!controller.show(store))
        fail(QStringLiteral("show"));
    waitFor([&] { return controller.window()->isVisible() && controller.window()->windowHandle()->isExposed(); },
            QStringLiteral("window exposed"));
    settle(300);
    phase(WendoTaskPhase::selection);
    shoot(QStringLiteral("selection-empty"));

    // Files handed over: the model checks them at once.
    if (!controller.show(store, images))
        fail(QStringLiteral("show with files"));
    say(QStringLiteral("PHASE ") + phaseName(model.phase()));
    shoot(QStringLiteral("checking"));
    waitFor([&] { return model.phase() == WendoTaskPhase::selection && !model.files().isEmpty(); },
            QStringLiteral("files inspected"));
    say(QStringLiteral("PHASE selection"));
    settle(100);
    shoot(QStringLiteral("selection"));

    WendoTaskView& view = *controller.view();
    card(view, QStringLiteral("imagesPDF"))->click();
    phase(WendoTaskPhase::review);
    settle(100);
    shoot(QStringLiteral("review"));

    view.review()->chooseFolderButton()->click();
    waitFor([&] { return controller.picker().panel() && controller.picker().panel()->isVisible(); },
            QStringLiteral("folder panel"));
    QFileDialog* panel = controller.picker().panel();
    panel->setDirectory(output);
    settle(300);
    shoot(QStringLiteral("folder-panel"));
    static_cast<QDialog*>(panel)->accept();
    waitFor([&] { return model.outputDirectory().has_value(); }, QStringLiteral("folder taken"));
    settle(100);
    shoot(QStringLiteral("review-folder"), true);

    view.runButton()->click();
    say(QStringLiteral("PHASE ") + phaseName(model.phase()));
    shoot(QStringLiteral("running"));
    phase(WendoTaskPhase::finished);
    for (const WendoTaskResult& result : model.results())
        say(QStringLiteral("SAVED ") + result.url.toLocalFile() + u' ' + result.format);
    ended();
    settle(100);
    shoot(QStringLiteral("finished"), true);

    // Another recipe over the same files and folder, cancelled at once.
    card(view, QStringLiteral("imagesPNG"))->click();
    phase(WendoTaskPhase::review);
    view.runButton()->click();
    view.cancelButton()->click();
    say(QStringLiteral("PHASE ") + phaseName(model.phase()));
    shoot(QStringLiteral("cancelling"));
    phase(WendoTaskPhase::finished);
    ended();
    settle(100);
    shoot(QStringLiteral("cancelled"), true);

    controller.window()->close();
    say(QStringLiteral("DONE"));
    return 0;
}
