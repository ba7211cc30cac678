/*
 * Drives the teleprompter's window controller with a fake window and in-memory services. make()
 * hands the controller pointers to the fixture's members and closures over its counters; when the
 * controller asks for a window, it passes in a read and a closed callback, which the tests keep
 * and call to play the user's part. The fake window writes what happens to it into a log shared
 * with the fixture. Imports use real files and finish through the importFinished signal, so a test
 * has to let the event loop run before it looks at the result.
 */
#include "tools/TeleprompterWindowController.h"

#include "tools/script/TeleprompterModel.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

struct FakeWindow : ScriptEditorWindow {
    struct Log {
        std::vector<bool> presents;
        int orderOuts = 0;
        QStringList alerts;
        bool shown = false;
        // The path the next file choice answers with; empty stands for a dialog closed without a
        // choice.
        QString nextFile;
    };
    explicit FakeWindow(std::shared_ptr<Log> log) : log(std::move(log)) {}
    void present(bool models) override
    {
        log->presents.push_back(models);
        log->shown = true;
    }
    void orderOut() override
    {
        ++log->orderOuts;
        log->shown = false;
    }
    bool isShown() const override { return log->shown; }
    // Answers before it returns, and with an empty nextFile it does not call back at all, so the
    // controller must not count on getting an answer.
    void chooseFile(std::function<void(const QString&)> chosen) override
    {
        if (!log->nextFile.isEmpty())
            chosen(log->nextFile);
    }
    void showAlert(const QString& text) override { log->alerts.append(text); }
    std::shared_ptr<Log> log;
};

class TeleprompterWindowControllerTest : public ::testing::Test {
protected:
    MemoryUserDefaults defaults;
    // Has to follow defaults, which its constructor takes. The clock closure returns 0.0 on each
    // call, so no time passes for the model.
    TeleprompterModel model{defaults, [] { return 0.0; }};
    AppNotifications notifications;
    MemoryPasteboard pasteboard;
    MemoryPdfPageRenderer pdf;
    bool presentation = false;
    int readerOpens = 0;
    int windowsMade = 0;
    // Shared with each window made, so it can be read without reaching into the controller.
    std::shared_ptr<FakeWindow::Log> log = std::make_shared<FakeWindow::Log>();
    std::function<void()> readAction;
    std::function<void()> closedAction;
    QTemporaryDir folder;

    // readAction and closedAction stay empty until the controller makes its first window; calling
    // one before that throws std::bad_function_call.
    std::unique_ptr<TeleprompterWindowController> make()
    {
        TeleprompterWindowController::Environment environment;
        environment.model = &model;
        environment.notifications = &notifications;
        environment.pasteboard = &pasteboard;
        environment.pdf = &pdf;
        // Reads the member at the time of the call, so a test can switch presentation mode on
        // after make().
        environment.presentationMode = [this] { return presentation; };
        environment.openReader = [this] { ++readerOpens; };
        environment.makeWindow = [this](std::function<void()> read, std::function<void()> closed) {
            ++windowsMade;
            readAction = std::move(read);
            closedAction = std::move(closed);
            return std::make_unique<FakeWindow>(log);
        };
        return std::make_unique<TeleprompterWindowController>(std::move(environment));
    }

    int closeScriptPosts(const QSignalSpy& spy) const
    {
        int count = 0;
        // The first signal argument is the notification's name; each comparison adds 0 or 1, so
        // other notifications are skipped.
        for (const QList<QVariant>& post : spy)
            count += post.at(0).toString() == NotificationName::closeScript;
        return count;
    }

    void copy(const QString& text) { pasteboard.write({{{QStringLiteral("text/plain"), text.toUtf8()}}}); }
};

} // namespace

TEST_F(TeleprompterWindowControllerTest, ShowPausesLeavesTheScriptTabAndKeepsOneWindow)
{
    auto controller = make();
    QSignalSpy posts(&notifications, &AppNotifications::posted);
    // Compared as a difference, so pauses from before the first show() do not count.
    const int pausesBefore = model.pauseCount();
    controller->show(false);
    controller->show(true);
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(log->presents, (std::vector<bool>{false, true}));
    EXPECT_EQ(model.pauseCount(), pausesBefore + 2);
    EXPECT_EQ(closeScriptPosts(posts), 2);

    // Closing pauses and leaves the script tab again; the window is kept.
    closedAction();
    EXPECT_EQ(closeScriptPosts(posts), 3);
    controller->show(false);
    EXPECT_EQ(windowsMade, 1);
}

TEST_F(TeleprompterWindowControllerTest, NothingOpensInPresentationMode)
{
    auto controller = make();
    presentation = true;
    controller->show(false);
    controller->pasteAndRead(); // an empty pasteboard would open the window
    EXPECT_EQ(windowsMade, 0);
    EXPECT_EQ(controller->window(), nullptr);
}

TEST_F(TeleprompterWindowControllerTest, TheReadActionHidesTheWindowAndOpensTheReader)
{
    auto controller = make();
    controller->show(false);
    readAction();
    EXPECT_EQ(log->orderOuts, 1);
    EXPECT_EQ(readerOpens, 1);
}

TEST_F(TeleprompterWindowControllerTest, PasteAndReadTakesNonBlankTextOrOpensTheWindow)
{
    auto controller = make();
    copy(QStringLiteral("  \n  "));
    controller->pasteAndRead();
    EXPECT_EQ(readerOpens, 0);
    EXPECT_EQ(windowsMade, 1);
    // Blank text opens the window but is not stored as the script.
    EXPECT_EQ(model.script(), QString());

    // The blank paste left the window shown. Clearing the flag by hand makes the last check fail
    // if the second paste presents the window and leaves it open.
    log->shown = false;
    copy(QStringLiteral("\nRead me aloud.\n"));
    controller->pasteAndRead();
    EXPECT_EQ(model.script(), QStringLiteral("\nRead me aloud.\n")); // untrimmed
    EXPECT_EQ(readerOpens, 1);
    EXPECT_FALSE(log->shown);
}

TEST_F(TeleprompterWindowControllerTest, AnImportReplacesTheScriptOrAlertsAndKeepsIt)
{
    auto controller = make();
    model.setScript(QStringLiteral("Old script."));
    // The file chooser belongs to the window, so without one there is nothing to ask and no import
    // starts.
    controller->importScript(); // no window yet: nothing
    EXPECT_FALSE(controller->importing());
    controller->show(false);

    const QString text = folder.filePath(QStringLiteral("talk.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte is one character here, so 70,000 bytes are 20,000 characters more than the
        // script keeps; the check below expects the first 50,000.
        file.write(QByteArray(70'000, 'w'));
    }
    // Created before the import starts so that no signal is missed; wait() also runs the event
    // loop that delivers the result.
    QSignalSpy finished(controller.get(), &TeleprompterWindowController::importFinished);
    log->nextFile = text;
    controller->importScript();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(model.script(), QString(50'000, QLatin1Char('w')));

    // A FIFO nobody writes to is refused at once, and the main thread never
    // waits for it.
    const QString fifo = folder.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    // Goes past the chooser, so nextFile plays no part in this second import.
    controller->importFile(fifo);
    // Opening a FIFO for reading normally blocks until a writer comes, so an open on the main
    // thread would hang here. The refusal itself may arrive later, through the signal.
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.last().at(0).toBool(), false);
    EXPECT_EQ(log->alerts, QStringList{QStringLiteral("The file \u201Cpipe.txt\u201D couldn\u2019t be opened.")});
    EXPECT_EQ(model.script(), QString(50'000, QLatin1Char('w')));
}
