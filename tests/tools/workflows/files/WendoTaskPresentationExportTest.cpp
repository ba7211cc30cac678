// The presentation recipe through the real export service, over a stand-in
// office program handed to the service as its program path: a deck exported
// into the output folder and checked there, each failure with the sentence
// the window shows, a cancellation that ends the office program's whole
// process group and its work folder, and the service's one queue shared
// with the Presentations to PDF window's exports.

#include "tools/workflows/WendoTaskExecutor.h"

#include "WorkflowTestFiles.h"
#include "WorkflowTestRuns.h"

#include "dock/model/conversion/FileConversionService.h"
#include "dock/model/conversion/ImageCodecs.h"
#include "dock/model/presentation/PresentationFakeOffice.h"
#include "dock/model/presentation/PresentationPDFService.h"
#include "dock/model/presentation/PresentationTestFiles.h"
#include "foundation/TaskCancellation.h"
#include "platform/AppNotifications.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QThread>

#include <mutex>

using namespace pierlane;
using namespace pierlane::workflowtest;
using pierlane::testsupport::processGroupAlive;
using pierlane::testsupport::readText;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::touch;
using pierlane::testsupport::waitForFile;
using pierlane::testsupport::waitUntil;

namespace {

class WendoTaskPresentationExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.pdf(QStringLiteral("page.pdf"), 2);
        for (const char* name : {"bin", "in", "out", "tmp", "profile"})
            m_folder.folder(QString::fromLatin1(name));
    }

    // The service's setting: the stand-in office running `behaviour`, a
    // profile and a temporary folder of the test's own.
    PresentationPDFService::Environment office(const QString& behaviour, double timeout = 0)
    {
        PresentationPDFService::Environment environment;
        environment.program = test::writeFakeOffice(m_folder.path(QStringLiteral("bin")), behaviour);
        environment.profileFolder = m_folder.path(QStringLiteral("profile"));
        environment.temporaryFolder = m_folder.path(QStringLiteral("tmp"));
        environment.pdfEngine = &m_engine;
        environment.notifications = &m_notifications;
        environment.timeoutSeconds = timeout;
        return environment;
    }
    // What the stand-in does to convert: the two-page PDF, as the suite
    // leaves it in the folder it was told.
    QString writesThePDF() const
    {
        return QStringLiteral("cp '%1' \"$out/Presentation.pdf\"\n").arg(m_folder.path(QStringLiteral("page.pdf")));
    }

    // A small sound PPTX package in the input folder.
    QUrl deck(const QString& name = QStringLiteral("Deck.pptx")) const
    {
        return m_folder.written(QStringLiteral("in/") + name,
                                test::minimalPackage(test::presentationContentTypes()).bytes());
    }

    WendoTaskPlan reviewed(const QList<QUrl>& urls)
    {
        const WendoTaskFiles::Inspection files = m_files.inspectNow(urls);
        EXPECT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(files));
        if (!std::holds_alternative<QList<WendoTaskFile>>(files))
            return {};
        const auto plan = WendoTaskPolicy::plan(WendoTaskRecipe::presentationsPDF, std::get<QList<WendoTaskFile>>(files),
                                                WendoTaskPolicy::capabilitiesOf(m_codecs));
        EXPECT_TRUE(std::holds_alternative<WendoTaskPlan>(plan));
        return std::holds_alternative<WendoTaskPlan>(plan) ? std::get<WendoTaskPlan>(plan) : WendoTaskPlan{};
    }

    // The run on the shared pool, as the window model starts it, with the
    // presentations through `service`.
    QFuture<Done> start(PresentationPDFConverter& service, const WendoTaskPlan& plan,
                        std::shared_ptr<TaskCancellation> cancellation = {})
    {
        const WendoTaskExecutor executor(m_files, realServices(m_conversion, m_codecs, m_engine, m_renderer,
                                                               WendoTaskExecutor::presentationsThrough(service)));
        return executor.start(
            plan, QUrl::fromLocalFile(m_folder.path(QStringLiteral("out"))),
            [this](const Event& event) {
                const std::lock_guard lock(m_eventsMutex);
                m_events.append(event);
            },
            std::move(cancellation));
    }
    // The run's end, the main thread's events handled meanwhile.
    static Done finish(QFuture<Done> run, int milliseconds = 30'000)
    {
        EXPECT_TRUE(waitUntil([&] { return run.isFinished(); }, milliseconds));
        return run.isFinished() ? run.result() : Done(WendoTaskError::invalidPlan);
    }
    Done run(PresentationPDFConverter& service, const WendoTaskPlan& plan)
    {
        return finish(start(service, plan));
    }

    QList<Event> events() const
    {
        const std::lock_guard lock(m_eventsMutex);
        return m_events;
    }
    bool hasEvent(const Event& event) const { return events().contains(event); }

    // The service's one queue with the window's export ahead: the stand-in
    // notes each start and end in "log" and waits for "release" before it
    // converts. The window's export is submitted first, then the run
    // starts; on return the window's export runs and the run has handed
    // its own over.
    struct WindowFirst {
        std::unique_ptr<PresentationPDFService> service;
        std::shared_ptr<std::optional<PresentationConversion>> window;
        QFuture<Done> run;
    };
    WindowFirst windowThenWorkflow(std::shared_ptr<TaskCancellation> cancellation = {})
    {
        const QString log = m_folder.path(QStringLiteral("log"));
        WindowFirst queue;
        queue.service = std::make_unique<PresentationPDFService>(
            office(QStringLiteral("echo start >> '%1'\n").arg(log) + waitForFile(m_folder.path(QStringLiteral("release"))) +
                   QStringLiteral("echo end >> '%1'\n").arg(log) + writesThePDF()));
        queue.window = std::make_shared<std::optional<PresentationConversion>>();
        queue.service->convert(deck(QStringLiteral("Window.pptx")), out(QStringLiteral("Window.pdf")),
                               std::make_shared<TaskCancellation>(),
                               [window = queue.window](PresentationConversion outcome) { *window = outcome; });
        queue.run = start(*queue.service, reviewed({deck()}), std::move(cancellation));
        EXPECT_TRUE(waitUntil([&] { return hasEvent(status(QStringLiteral("Exporting presentation 1 of 1"))); }, 10'000));
        EXPECT_TRUE(waitUntil([&] { return lines(QStringLiteral("log")).size() == 1; }, 10'000));
        return queue;
    }

    QUrl out(const QString& name) const { return m_folder.url(QStringLiteral("out/") + name); }
    QStringList outputs() const { return m_folder.entries(QStringLiteral("out")); }
    QStringList workFolders() const
    {
        return QDir(m_folder.path(QStringLiteral("tmp")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    QStringList lines(const QString& name) const
    {
        return readText(m_folder.path(name)).split(u'\n', Qt::SkipEmptyParts);
    }

    WorkflowFolder m_folder;
    AppNotifications m_notifications;
    ImageCodecs m_codecs;
    QpdfDocumentEngine m_engine;
    MemoryPdfPageRenderer m_renderer;
    FileConversionService m_conversion{m_codecs, m_renderer};
    WendoTaskFiles m_files{m_codecs, m_engine};
    mutable std::mutex m_eventsMutex;
    QList<Event> m_events;
};

} // namespace

TEST_F(WendoTaskPresentationExportTest, ADeckIsExportedIntoTheFolderAndChecked)
{
    QList<QVariantMap> told;
    QObject::connect(&m_notifications, &AppNotifications::posted,
                     [&](const QString& name, const QVariant&, const QVariantMap& info) {
                         if (name == u"presentationPDFDidExport")
                             told.append(info);
                     });
    PresentationPDFService service(office(writesThePDF()));
    const WendoTaskPlan plan = reviewed({deck()});

    EXPECT_EQ(run(service, plan), completed);
    const QList<Event> expected = {
        status(QStringLiteral("Export 1 presentation to PDF")),
        status(QStringLiteral("Exporting presentation 1 of 1")),
        saved(out(QStringLiteral("Deck-converted.pdf")), "PDF"),
    };
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("Deck-converted.pdf")});
    EXPECT_EQ(m_folder.contents(QStringLiteral("out/Deck-converted.pdf")), m_folder.contents(QStringLiteral("page.pdf")));
    EXPECT_TRUE(m_folder.checks(QStringLiteral("out/Deck-converted.pdf")));
    EXPECT_EQ(m_folder.pageCount(QStringLiteral("out/Deck-converted.pdf")), 2);
    EXPECT_EQ(workFolders(), QStringList());
    // The service tells of its export, as for the window's.
    EXPECT_EQ(told, (QList<QVariantMap>{{{"sourceExtension", "pptx"}, {"outputExtension", "pdf"}}}));

    // The suggested name is taken now: the numbered sibling the service
    // published is the file checked and reported.
    {
        const std::lock_guard lock(m_eventsMutex);
        m_events.clear();
    }
    EXPECT_EQ(run(service, plan), completed);
    EXPECT_EQ(events().last(),
              saved(out(QStringLiteral("Deck-converted (2).pdf")), "PDF"));
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("Deck-converted (2).pdf"), QStringLiteral("Deck-converted.pdf")}));
    EXPECT_TRUE(m_folder.checks(QStringLiteral("out/Deck-converted (2).pdf")));
}

TEST_F(WendoTaskPresentationExportTest, AFailedExportEndsTheRunWithItsSentence)
{
    const QByteArray noPackage = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    struct Case {
        const char* name;
        QString behaviour;
        double timeout;
        // Where the work folders would be made, under the test's folder; a
        // folder that is not there cannot hold one.
        const char* temporary;
        bool program;
        QByteArray deckBytes; // empty: a sound package
        Done expected;
        const char* sentence;
    };
    const Case cases[] = {
        {"the suite exits without a PDF", QStringLiteral("exit 0"), 0, "tmp", true, {},
         PresentationPDFError::exportFailed,
         "LibreOffice could not export this copy. Check for a LibreOffice dialog or save a new copy, then retry."},
        {"the suite leaves something that is no PDF", QStringLiteral("printf 'not a pdf' > \"$out/Presentation.pdf\""), 0,
         "tmp", true, {}, PresentationPDFError::invalidPDF,
         "LibreOffice did not create a valid PDF with readable pages. No output was published."},
        {"the suite passes its deadline", writesThePDF() + QStringLiteral("sleep 30"), 0.5, "tmp", true, {},
         PresentationPDFError::timedOut,
         "LibreOffice did not finish within 90 seconds. Check for a dialog in LibreOffice, then retry."},
        {"no office program", {}, 0, "tmp", false, {}, PresentationPDFError::unavailable,
         "LibreOffice is required. Install it, then retry."},
        {"a deck that is no package", writesThePDF(), 0, "tmp", true, noPackage, PresentationPDFError::malformed,
         "This file is not a readable PowerPoint presentation. Try saving a new copy in LibreOffice."},
        {"no work folder can be made", writesThePDF(), 0, "tmp/absent", true, {}, PresentationOtherFailure{},
         "The presentation could not be converted. Check the file and destination, then retry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const std::lock_guard lock(m_eventsMutex);
            m_events.clear();
        }
        PresentationPDFService::Environment environment = office(c.behaviour, c.timeout);
        if (!c.program)
            environment.program = m_folder.path(QStringLiteral("absent/soffice"));
        environment.temporaryFolder = m_folder.path(QString::fromLatin1(c.temporary));
        PresentationPDFService service(environment);
        const QUrl source = c.deckBytes.isEmpty() ? deck()
                                                  : m_folder.written(QStringLiteral("in/Deck.pptx"), c.deckBytes);

        const Done done = run(service, reviewed({source}));
        EXPECT_EQ(done, c.expected);
        EXPECT_EQ(failureMessage(done, {}), QString::fromUtf8(c.sentence));
        const QList<Event> expected = {
            status(QStringLiteral("Export 1 presentation to PDF")),
            status(QStringLiteral("Exporting presentation 1 of 1")),
        };
        EXPECT_EQ(events(), expected);
        EXPECT_EQ(outputs(), QStringList());
        EXPECT_EQ(workFolders(), QStringList());
    }
}

TEST_F(WendoTaskPresentationExportTest, CancellingDuringTheExportEndsTheSuitesGroupAndWorkFolder)
{
    const QString pid = m_folder.path(QStringLiteral("pid"));
    // The suite starts a child of its own and waits for it.
    PresentationPDFService service(
        office(QStringLiteral("sleep 60 &\necho $$ > '%1.part'; mv '%1.part' '%1'\nwait\n").arg(pid) + writesThePDF()));
    auto cancellation = std::make_shared<TaskCancellation>();
    QFuture<Done> running = start(service, reviewed({deck()}), cancellation);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(pid); }, 10'000));
    const qint64 group = readText(pid).trimmed().toLongLong();
    ASSERT_GT(group, 1);
    EXPECT_TRUE(processGroupAlive(group));
    EXPECT_EQ(workFolders().size(), 1);

    cancellation->cancel();
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(finish(running, 5'000)));
    EXPECT_TRUE(waitUntil([&] { return !processGroupAlive(group); }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return workFolders().isEmpty(); }, 3'000)) << workFolders().join(u' ').toStdString();
    EXPECT_EQ(outputs(), QStringList());
    const QList<Event> expected = {
        status(QStringLiteral("Export 1 presentation to PDF")),
        status(QStringLiteral("Exporting presentation 1 of 1")),
    };
    EXPECT_EQ(events(), expected);
}

TEST_F(WendoTaskPresentationExportTest, AWindowExportAndAWorkflowExportRunOneAfterTheOther)
{
    WindowFirst queue = windowThenWorkflow();
    // Handed over while the window's export runs, the workflow's waits its
    // turn.
    spinFor(500);
    EXPECT_EQ(lines(QStringLiteral("log")), QStringList{QStringLiteral("start")});
    EXPECT_EQ(workFolders().size(), 1);

    touch(m_folder.path(QStringLiteral("release")));
    EXPECT_EQ(finish(queue.run), completed);
    ASSERT_TRUE(*queue.window);
    EXPECT_EQ(**queue.window, PresentationConversion(m_folder.path(QStringLiteral("out/Window.pdf"))));
    EXPECT_EQ(lines(QStringLiteral("log")),
              (QStringList{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("start"), QStringLiteral("end")}));
    EXPECT_EQ(events().last(), saved(out(QStringLiteral("Deck-converted.pdf")), "PDF"));
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("Deck-converted.pdf"), QStringLiteral("Window.pdf")}));
    EXPECT_EQ(workFolders(), QStringList());
}

TEST_F(WendoTaskPresentationExportTest, CancellingAnExportQueuedBehindTheWindowsEndsTheRunAtOnce)
{
    auto cancellation = std::make_shared<TaskCancellation>();
    WindowFirst queue = windowThenWorkflow(cancellation);

    // The window's export still runs: the run ends without waiting for it.
    cancellation->cancel();
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(finish(queue.run, 5'000)));
    EXPECT_FALSE(*queue.window);

    // The window's export goes on to its PDF; the workflow's never starts.
    touch(m_folder.path(QStringLiteral("release")));
    ASSERT_TRUE(waitUntil([&] { return queue.window->has_value(); }, 10'000));
    EXPECT_EQ(**queue.window, PresentationConversion(m_folder.path(QStringLiteral("out/Window.pdf"))));
    EXPECT_TRUE(waitUntil([&] { return workFolders().isEmpty(); }, 3'000));
    spinFor(300);
    EXPECT_EQ(lines(QStringLiteral("log")), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("Window.pdf")});
}

namespace {

// A converter that is no object: it keeps each request's answer until the
// test gives or drops it, and notes the thread it was asked on.
class HeldConverter : public PresentationPDFConverter {
public:
    void convert(const QUrl&, const QUrl& destination, std::shared_ptr<TaskCancellation>,
                 std::function<void(PresentationConversion)> done) override
    {
        const std::lock_guard lock(m_mutex);
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        asked = destination;
        m_held = std::move(done);
    }
    bool holds() const
    {
        const std::lock_guard lock(m_mutex);
        return bool(m_held);
    }
    // The answer given, or none at all (the request dropped unanswered).
    void answer(std::optional<PresentationConversion> outcome)
    {
        std::function<void(PresentationConversion)> done;
        {
            const std::lock_guard lock(m_mutex);
            done = std::move(m_held);
            m_held = nullptr;
        }
        if (outcome)
            done(*outcome);
    }

    bool onMainThread = false;
    QUrl asked;

private:
    mutable std::mutex m_mutex;
    std::function<void(PresentationConversion)> m_held;
};

} // namespace

TEST_F(WendoTaskPresentationExportTest, AConverterThatIsNoObjectIsAskedOnTheMainThreadAndAwaited)
{
    const QString published = m_folder.path(QStringLiteral("out/Deck-converted (2).pdf"));
    struct Case {
        const char* name;
        std::optional<PresentationConversion> answer;
        Done expected;
        const char* sentence;
    };
    const Case cases[] = {
        {"a numbered sibling published", PresentationConversion(published), completed, ""},
        {"the service's own failure", PresentationConversion(PresentationFailure(PresentationPDFError::invalidPDF)),
         PresentationPDFError::invalidPDF,
         "LibreOffice did not create a valid PDF with readable pages. No output was published."},
        // The converter went away with the request: the run ends rather
        // than waiting for ever.
        {"dropped unanswered", std::nullopt, PresentationOtherFailure{},
         "The presentation could not be converted. Check the file and destination, then retry."},
    };
    const WendoTaskPlan plan = reviewed({deck()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(published);
        if (c.answer && std::holds_alternative<QString>(*c.answer))
            QFile::copy(m_folder.path(QStringLiteral("page.pdf")), published);
        HeldConverter converter;
        QFuture<Done> running = start(converter, plan);
        ASSERT_TRUE(waitUntil([&] { return converter.holds(); }, 10'000));
        EXPECT_TRUE(converter.onMainThread);
        EXPECT_EQ(converter.asked, out(QStringLiteral("Deck-converted.pdf")));
        converter.answer(c.answer);
        const Done done = finish(running, 5'000);
        EXPECT_EQ(done, c.expected);
        EXPECT_EQ(failureMessage(done, {}), QString::fromUtf8(c.sentence));
        if (c.expected == completed) {
            EXPECT_EQ(events().last(), saved(QUrl::fromLocalFile(published), "PDF"));
        }
    }
}
