/*
 * Drives LocalUtilityModel as a user interface would: set a tool and an input, run, then read
 * status, result and error. The work runs on another thread and its outcome comes back through the
 * event loop, so tests must let events pass before they look. GatedOperation holds a run open at a
 * known point, so that the test can act while it is under way. FakePanels keeps the callback of a
 * file panel and lets the test confirm or refuse it by hand.
 */
#include "foundation/TaskCancellation.h"
#include "tools/desk/LocalUtilityModel.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace pierlane;

namespace {

// Replaces the opening status as soon as something has changed, so it also tells whether a setter
// took effect.
const QString kReady = QStringLiteral("Ready. Results appear only after you run the tool.");
const QString kFailed = QStringLiteral("Could not complete this action.");

// An operation that waits until the test lets it go, then answers `answer`.
struct GatedOperation {
    // The test releases gate to let the operation finish; the operation releases started to say
    // that it is running. Both begin at zero, so each side really waits for the other.
    QSemaphore gate;
    QSemaphore started;
    // Atomic because the operation adds to it on its own thread while the test reads it.
    std::atomic<int> sawCancellation{0};
    LocalUtilityResult answer{QStringLiteral("late"), QStringLiteral("late message"), false};

    // The returned function keeps a pointer to this object, so the object must outlive the model
    // that may still be running it.
    LocalUtilityModel::Operation operation()
    {
        return [this](const LocalUtilityRequest&, const TaskCancellation& cancellation) -> LocalUtilityOutcome {
            // Signalled before the wait, so that the test acts on a run that has begun and not on
            // one still queued.
            started.release();
            gate.acquire();
            // Read after the gate opens. The test acts before it opens the gate, so a cancellation
            // made by that act is visible here.
            if (cancellation.isCancelled())
                ++sawCancellation;
            // Delivers a result even when cancelled, as a careless tool would.
            return answer;
        };
    }
};

// Panels the test ends by hand.
class FakePanels : public LocalUtilityPanelHost {
public:
    struct Panel : LocalUtilityPanel {
        FakePanels* host;
        explicit Panel(FakePanels* h)
            : host(h)
        {
        }
        // Acts like a user closing the panel: an unanswered callback is told false, with an empty
        // address.
        void cancel() override
        {
            ++host->dismissed;
            // The callback is taken out before it is called, so it cannot run twice, even if the
            // model opens or cancels a panel from inside it.
            if (host->done)
                std::exchange(host->done, nullptr)(false, QUrl());
        }
    };
    std::unique_ptr<LocalUtilityPanel> present(
        const LocalUtilityPanelRequest& request, std::function<void(bool, const QUrl&)> end) override
    {
        last = request;
        done = std::move(end);
        // The model owns the panel, but request and callback stay in the host, where the test can
        // still reach them.
        return std::make_unique<Panel>(this);
    }
    void end(bool confirmed, const QUrl& url)
    {
        // Does nothing if the panel has already been answered or dismissed.
        if (done)
            std::exchange(done, nullptr)(confirmed, url);
    }
    LocalUtilityPanelRequest last;
    std::function<void(bool, const QUrl&)> done;
    int dismissed = 0;
};

bool waitIdle(LocalUtilityModel& model)
{
    // Runs the event loop while waiting, which a plain sleep would not do. Returns false after
    // five seconds, so callers assert on it.
    return QTest::qWaitFor([&] { return !model.isWorking() && !model.isSaving(); }, 5000);
}

} // namespace

TEST(LocalUtilityModelTest, StartsEmpty)
{
    LocalUtilityModel model;
    EXPECT_EQ(model.status(), QStringLiteral("Choose a tool and supply an input. Nothing is read from your clipboard."));
    EXPECT_EQ(model.tool(), LocalUtilityTool::checksum);
    EXPECT_EQ(model.timeFormat(), LocalUtilityTimeFormat::seconds);
    // The checksum tool is selected at the start, and without a source file it has nothing to run
    // on.
    EXPECT_FALSE(model.canRun());
    EXPECT_FALSE(model.isBusy());
}

TEST(LocalUtilityModelTest, ToolChangesInvalidateOnlyWhenDifferent)
{
    LocalUtilityModel model;
    QSignalSpy changes(&model, &LocalUtilityModel::changed);
    // Checksum is already selected, so this must neither signal a change nor reset the status.
    model.setTool(LocalUtilityTool::checksum);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_NE(model.status(), kReady);
    model.setTool(LocalUtilityTool::base64);
    EXPECT_EQ(model.status(), kReady);
    EXPECT_GT(changes.count(), 0);
}

TEST(LocalUtilityModelTest, CanRunAndFailureShowing)
{
    LocalUtilityModel model;
    model.setTool(LocalUtilityTool::base64);
    model.setInput(QStringLiteral("   "));
    EXPECT_FALSE(model.canRun());
    // Any text that is not blank allows a run; whether it is valid Base64 is found out by the run
    // itself.
    model.setInput(QStringLiteral(" ! "));
    EXPECT_TRUE(model.canRun());
    model.run();
    // Checked before events are processed: run sets the working state at once and the outcome can
    // arrive only later.
    EXPECT_TRUE(model.isWorking());
    EXPECT_EQ(model.status(), QString::fromUtf8("Processing locally\u2026"));
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.error(),
        QStringLiteral("Use standard Base64 with correct padding. Only spaces, tabs and line breaks are ignored."));
    EXPECT_EQ(model.status(), kFailed);
    EXPECT_EQ(model.result(), std::nullopt);

    model.setInput(QStringLiteral("SGVsbG8="));
    model.run();
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.result(),
        (LocalUtilityResult{QStringLiteral("Hello"), QStringLiteral("Decoded 5 UTF-8 bytes. Input preserved."), false}));
    EXPECT_EQ(model.status(), QStringLiteral("Decoded 5 UTF-8 bytes. Input preserved."));
    // The error of the first run must be gone, or it would stand beside a good result.
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST(LocalUtilityModelTest, OverlongEditsAreRefused)
{
    LocalUtilityModel model;
    model.setInput(QStringLiteral("kept"));
    model.setInput(QString(262'145, QLatin1Char('a')));
    // A refused edit leaves the earlier text whole; it is neither cut to fit nor cleared.
    EXPECT_EQ(model.input(), QStringLiteral("kept"));
    EXPECT_EQ(model.error(), QStringLiteral("Input is limited to 256 KiB of UTF-8 text. The edit was not accepted."));
    model.setInput(QString(262'144, QLatin1Char('a')));
    EXPECT_EQ(model.input().size(), 262'144);
    // The field takes up to 128 characters although a digest has 64. The looser cap concerns
    // editing; the exact length is a matter for the checksum.
    model.setExpectedDigest(QString(128, QLatin1Char('a')));
    EXPECT_EQ(model.expectedDigest().size(), 128);
    model.setExpectedDigest(QString(129, QLatin1Char('a')));
    EXPECT_EQ(model.expectedDigest().size(), 128);
    EXPECT_EQ(model.error(), QStringLiteral("An expected SHA-256 digest must contain exactly 64 hexadecimal characters."));
}

TEST(LocalUtilityModelTest, SupersededOutcomesAreDropped)
{
    // Four ways to make a running operation out of date. Each must cancel it and ignore its
    // answer, but they differ in what becomes of the input.
    struct Supersede {
        const char* name;
        std::function<void(LocalUtilityModel&)> act;
        QString input; // what the input is afterwards
    };
    const Supersede cases[] = {
        {"typing", [](LocalUtilityModel& m) { m.setInput(QStringLiteral("abc")); }, QStringLiteral("abc")},
        {"tool change", [](LocalUtilityModel& m) { m.setTool(LocalUtilityTool::timestamp); }, QStringLiteral("x")},
        {"clear", [](LocalUtilityModel& m) { m.clear(); }, QString()},
        {"invalidate", [](LocalUtilityModel& m) { m.invalidate(); }, QStringLiteral("x")},
    };
    for (const Supersede& c : cases) {
        SCOPED_TRACE(c.name);
        GatedOperation gated;
        // Declared after gated and so destroyed before it, which keeps the gate alive for as long
        // as the model may use the operation.
        LocalUtilityModel model(gated.operation());
        model.setTool(LocalUtilityTool::base64);
        model.setInput(QStringLiteral("x"));
        model.run();
        ASSERT_TRUE(gated.started.tryAcquire(1, 5000));
        c.act(model);
        // The operation is still waiting at its gate here. The model must stop showing work at
        // once, not when the thread returns.
        EXPECT_FALSE(model.isWorking());
        gated.gate.release();
        // Let the late outcome arrive and be dropped.
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(gated.sawCancellation.load(), 1);
        // The operation did return "late". Neither that text nor its message may reach the model.
        EXPECT_EQ(model.result(), std::nullopt);
        EXPECT_EQ(model.status(), kReady);
        EXPECT_EQ(model.input(), c.input);
    }
}

TEST(LocalUtilityModelTest, CancellationInsideTheToolShowsCancelled)
{
    // Here the tool itself reports the cancellation and nothing has replaced the run, so the
    // outcome is current and is shown, but as a status and not as an error.
    LocalUtilityModel model([](const LocalUtilityRequest&, const TaskCancellation&) { return LocalUtilityOutcome::cancelled(); });
    model.setTool(LocalUtilityTool::base64);
    model.setInput(QStringLiteral("SGVsbG8="));
    model.run();
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.status(), QStringLiteral("Cancelled."));
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST(LocalUtilityModelTest, PanelsChooseAndSave)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("abc"));
    {
        // The inner block closes the file, and so writes its bytes out, before the model reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    LocalUtilityModel model;
    FakePanels panels;
    model.chooseSource(panels);
    EXPECT_TRUE(model.isChoosing());
    EXPECT_EQ(panels.last.title, QStringLiteral("Choose a file to verify"));
    EXPECT_EQ(panels.last.message, QStringLiteral("Local files only, up to 256 MiB. The file will not be modified."));
    EXPECT_FALSE(model.canRun());
    // Refusing the panel ends the choosing and leaves the source unset.
    panels.end(false, {});
    EXPECT_FALSE(model.isChoosing());
    EXPECT_EQ(model.source(), std::nullopt);

    model.chooseSource(panels);
    panels.end(true, QUrl::fromLocalFile(file));
    EXPECT_EQ(model.source(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(model.canRun());
    model.run();
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->text, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    model.saveResult(panels);
    // The name is only proposed. Where the file goes is decided by the address given when the
    // panel ends.
    EXPECT_EQ(panels.last.proposedName, QStringLiteral("checksum-result.txt"));
    EXPECT_EQ(panels.last.title, QStringLiteral("Save utility result"));
    const QString target = folder.filePath(QStringLiteral("checksum-result.txt"));
    panels.end(true, QUrl::fromLocalFile(target));
    EXPECT_TRUE(model.isSaving());
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.status(), QStringLiteral("Saved a new result file. No existing files were replaced."));
    // Saving keeps the result, which lets the second save below start without another run.
    EXPECT_TRUE(model.result());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the bare digest, without the message or a line break.
    EXPECT_EQ(saved.readAll(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    // Saving onto the same name again fails, the file is kept.
    model.saveResult(panels);
    panels.end(true, QUrl::fromLocalFile(target));
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.status(), kFailed);
    EXPECT_EQ(model.error(), QStringLiteral("Could not save the result. Choose a writable local folder and a new "
                                            "filename; existing files are never replaced."));

    // Invalidating while a panel is up dismisses it.
    model.chooseSource(panels);
    EXPECT_TRUE(model.isChoosing());
    model.setInput(QStringLiteral("ignored while choosing"));
    // No input was set earlier in this test, so it is still empty: edits are ignored while a panel
    // is open.
    EXPECT_EQ(model.input(), QString());
    model.invalidate();
    // Earlier panels were answered through end and never dismissed, so this is the first call to
    // cancel.
    EXPECT_EQ(panels.dismissed, 1);
    EXPECT_FALSE(model.isChoosing());
    // Invalidating drops the pending choice, not the file chosen before it.
    EXPECT_EQ(model.source(), QUrl::fromLocalFile(file));
}
