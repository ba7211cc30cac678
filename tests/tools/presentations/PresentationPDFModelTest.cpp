// The export queue over a stand-in converter that answers when the test
// says so: what may be listed, the states a batch walks its items through,
// the status line and its summaries, cancelling, retrying and the hand-off
// to the PDF workbench.
#include "tools/presentations/PresentationPDFModel.h"

#include "dock/model/presentation/PresentationPDFService.h"
#include "foundation/TaskCancellation.h"
#include "platform/AppNotifications.h"
#include "tools/presentations/HeldConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

using State = PresentationPDFItem::State;

// Nothing is created under /decks, so these tests lean on accept taking a local file that is not
// there.
QUrl deck(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/decks/") + name); }

// Numbering starts at 1: decks(3) gives Deck1.pptx to Deck3.pptx. A second list for the same model
// needs another prefix, or its files count as ones already listed and add nothing.
QList<QUrl> decks(int count, const QString& prefix = QStringLiteral("Deck"))
{
    QList<QUrl> urls;
    for (int i = 1; i <= count; ++i)
        urls.append(deck(prefix + QString::number(i) + QStringLiteral(".pptx")));
    return urls;
}

// Drops what a state carries besides its kind, such as the PDF's URL or the failure sentence, so a
// whole batch compares in list order in one expectation.
QList<State::Kind> kinds(const PresentationPDFModel& model)
{
    QList<State::Kind> result;
    for (const PresentationPDFItem& item : model.items())
        result.append(item.state.kind);
    return result;
}

struct Fixture {
    HeldConverter converter;
    AppNotifications notifications;
    QList<QVariantMap> batchNotices;
    // Read through the lambda at each call, so a test can flip it between two calls on the same
    // model.
    bool workbenchBusy = false;
    int workbenchShown = 0;
    // One entry for each hand-off: the outer size counts the calls, the inner list shows which
    // PDFs went along and in what order.
    QList<QList<QUrl>> imported;
    // Stays the last member. It is built from the converter, the notifications and the callbacks
    // over the members above, and being destroyed first it can still cancel through a converter
    // that exists.
    PresentationPDFModel model{converter, workbench(), &notifications};

    Fixture()
    {
        // Connected without a context object, the lambda runs directly in the emitting thread, so
        // a notice is in the list as soon as the signal has been emitted. It captures this, so the
        // fixture has to stay where it was built.
        QObject::connect(&notifications, &AppNotifications::posted,
                         [this](const QString& name, const QVariant&, const QVariantMap& info) {
                             // Other notices are dropped, so the size of batchNotices is the
                             // number of batches announced.
                             if (name == u"presentationPDFBatchDidComplete")
                                 batchNotices.append(info);
                         });
    }
    // Runs while the model member is being initialised. The lambdas therefore only capture this
    // and look at the members when the model calls them.
    PresentationPDFWorkbench workbench()
    {
        return {[this] { return workbenchBusy; }, [this] { ++workbenchShown; },
                [this](const QList<QUrl>& urls) { imported.append(urls); }};
    }
};

} // namespace

TEST(PresentationPDFModel, StartsEmptyAndAsksForFilesAndAFolder)
{
    Fixture f;
    EXPECT_TRUE(f.model.items().isEmpty());
    EXPECT_FALSE(f.model.destination());
    EXPECT_FALSE(f.model.isBusy());
    // The prompt names both the files and the folder and returns whenever the list is empty, which
    // is why refused first calls in the next test expect it again.
    EXPECT_EQ(f.model.status(), QStringLiteral("Choose presentations and an output folder."));
    EXPECT_FALSE(f.model.errorMessage());
    EXPECT_FALSE(f.model.canExport());
}

// A call is taken whole or not at all, and the limit applies to the list after duplicates are
// folded. Ten listed plus three new would make 13, so the ten stay as they were; ten plus two make
// exactly 12 and pass. Offering a listed file again is no refusal: the answer is true and the
// count stays the same.
TEST(PresentationPDFModel, AcceptListsEachFileOnceWithinTwelve)
{
    const QString refused = QStringLiteral("Choose up to 12 local PPT or PPTX files.");
    struct Case {
        const char* name;
        // Each inner list is one accept call, and all calls of a case go to the same model, so a
        // later call meets what the earlier ones listed. The case called "nothing" is one call
        // with an empty list, not the absence of a call.
        QList<QList<QUrl>> calls;
        // Only the answer of the last call is compared; earlier answers are overwritten in the
        // loop.
        bool lastAnswer;
        int listed;
        QString status;
        // No value means the message must be absent, not empty. In the last case this shows that a
        // good call clears the refusal left by the one before.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"one file", {{deck("A.pptx")}}, true, 1, "1 presentation selected. Originals stay unchanged.", std::nullopt},
        {"the same file twice in one call", {{deck("A.pptx"), deck("A.pptx")}}, true, 1,
         "1 presentation selected. Originals stay unchanged.", std::nullopt},
        {"the same file in two calls, one spelt with a dot segment",
         {{deck("A.pptx"), deck("B.ppt")}, {QUrl::fromLocalFile("/decks/./A.pptx")}}, true, 2,
         "2 presentations selected. Originals stay unchanged.", std::nullopt},
        {"ten and then three more", {decks(10), decks(3, "More")}, false, 10,
         "10 presentations selected. Originals stay unchanged.", refused},
        {"ten and then two more", {decks(10), decks(2, "More")}, true, 12,
         "12 presentations selected. Originals stay unchanged.", std::nullopt},
        {"a macro-enabled file among valid ones", {{deck("A.pptx"), deck("M.pptm"), deck("B.ppt")}}, false, 0,
         "Choose presentations and an output folder.", refused},
        {"thirteen at once", {decks(13)}, false, 0, "Choose presentations and an output folder.", refused},
        {"nothing", {{}}, false, 0, "Choose presentations and an output folder.", refused},
        {"a remote file", {{QUrl("https://example.com/A.pptx")}}, false, 0,
         "Choose presentations and an output folder.", refused},
        {"a refusal cleared by a good call", {{deck("M.pptm")}, {deck("A.pptx")}}, true, 1,
         "1 presentation selected. Originals stay unchanged.", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        bool answer = false;
        for (const QList<QUrl>& call : c.calls)
            answer = f.model.accept(call);
        EXPECT_EQ(answer, c.lastAnswer);
        EXPECT_EQ(f.model.items().size(), c.listed);
        EXPECT_EQ(f.model.status(), c.status);
        EXPECT_EQ(f.model.errorMessage(), c.error);
        for (const PresentationPDFItem& item : f.model.items())
            EXPECT_EQ(item.state, State::ready());
    }
}

// What is there but is no regular file (a FIFO, a folder, a symbolic link)
// is refused when offered, with the sentence the other tools give, and
// takes the files offered with it along: it is neither listed as ready
// (to fail later as an unreadable presentation) nor left out unsaid.
TEST(PresentationPDFModel, WhatIsNoRegularFileIsRefusedWhenOffered)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto at = [&](const char* name) { return QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(name))); };
    {
        // The inner scope closes the file before it is offered. Two bytes are no complete
        // presentation, yet the file is taken, so accept looks at what kind of file it is and
        // leaves the contents to the export.
        QFile good(folder.filePath(QStringLiteral("Good.pptx")));
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write("PK");
    }
    // Opening a FIFO for reading normally blocks until a writer appears, so its type has to be
    // found out without opening it that way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("Pipe.pptx"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Folder.pptx")));
    // The first argument is the target and the second the new link. The target is the very file
    // accepted in the first case, so only the link itself can cause the refusal.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("Good.pptx")), folder.filePath(QStringLiteral("Link.pptx"))));
    const QString regularFile = QStringLiteral("Choose a regular local file, not a folder or symbolic link.");
    const struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
    } cases[] = {
        {"a regular file", {at("Good.pptx")}, true},
        {"a FIFO", {at("Pipe.pptx")}, false},
        {"a FIFO among regular files", {at("Good.pptx"), at("Pipe.pptx"), deck("Missing.pptx")}, false},
        {"a folder", {at("Folder.pptx")}, false},
        {"a symbolic link to a regular file", {at("Link.pptx")}, false},
        {"a file not there (the export says so)", {deck("Missing.pptx")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_EQ(f.model.accept(c.urls), c.taken);
        EXPECT_EQ(f.model.items().size(), c.taken ? c.urls.size() : 0);
        // The sentence differs from the one for a wrong count or extension, so the user learns
        // which rule was broken.
        EXPECT_EQ(f.model.errorMessage(), c.taken ? std::nullopt : std::optional<QString>(regularFile));
    }
}

// Unwanted characters are removed, not replaced: the tab and the zero-width space vanish and their
// neighbours join up. The long name has 200 letters and a five-character extension, 205 in all,
// and the cut at 180 takes the extension with it.
TEST(PresentationPDFModel, NamesLeaveOutControlCharactersAndStopAt180)
{
    struct Case {
        QUrl url;
        QString name;
    };
    const Case cases[] = {
        {deck("Plain.pptx"), "Plain.pptx"},
        {QUrl::fromLocalFile(QStringLiteral("/decks/Tab\tand\u200Bjoin.pptx")), "Tabandjoin.pptx"},
        {QUrl::fromLocalFile(QStringLiteral("/decks/") + QString(200, u'x') + QStringLiteral(".pptx")),
         QString(180, u'x')},
    };
    for (const Case& c : cases) {
        PresentationPDFItem item{QUuid::createUuid(), c.url, State::ready()};
        EXPECT_EQ(item.name(), c.name);
    }
}

// The converter holds each request until the test answers it. The next request is checked right
// after an answer, so the model has to start the following item before answer, fail or succeed
// returns.
TEST(PresentationPDFModel, ABatchExportsOneAfterAnotherIntoTheChosenFolder)
{
    Fixture f;
    // Longer than the 100 characters an output's base name may have, so the third request shows
    // the cut: 150 letters go in, 100 letters and ".pdf" come out.
    const QString longName = QString(150, u'n');
    ASSERT_TRUE(f.model.accept({deck("One.pptx"), deck("Two.ppt"), deck(longName + ".pptx")}));
    f.model.exportItems(false);
    EXPECT_TRUE(f.converter.calls.isEmpty()) << "no folder chosen";
    // A folder that is not local is ignored and leaves the destination unset.
    f.model.chooseDestination(QUrl("https://example.com/out"));
    EXPECT_FALSE(f.model.destination());
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    EXPECT_TRUE(f.model.canExport());

    f.model.exportItems(false);
    EXPECT_TRUE(f.model.isBusy());
    EXPECT_FALSE(f.model.canExport());
    EXPECT_FALSE(f.model.accept({deck("Late.pptx")}));
    ASSERT_EQ(f.converter.calls.size(), 1);
    EXPECT_EQ(f.converter.calls[0].source, deck("One.pptx"));
    EXPECT_EQ(f.converter.calls[0].destination, QUrl::fromLocalFile("/out/One.pdf"));
    EXPECT_EQ(f.model.status(), QStringLiteral("Exporting 1 of 3\u2026"));
    EXPECT_EQ(kinds(f.model), (QList{State::Kind::exporting, State::Kind::ready, State::Kind::ready}));

    // The answer names another path than the one asked for, as when One.pdf is already taken. The
    // item must record the answered path, because completedURLs and the later hand-off point at
    // the file really written.
    f.converter.answer(QStringLiteral("/out/One (2).pdf"));
    ASSERT_EQ(f.converter.calls.size(), 2);
    EXPECT_EQ(f.converter.calls[1].destination, QUrl::fromLocalFile("/out/Two.pdf"));
    EXPECT_EQ(f.model.status(), QStringLiteral("Exporting 2 of 3\u2026"));
    // One failure does not end the batch: the third item starts at once.
    f.converter.fail(PresentationPDFError::exportFailed);
    ASSERT_EQ(f.converter.calls.size(), 3);
    EXPECT_EQ(f.converter.calls[2].destination, QUrl::fromLocalFile("/out/" + QString(100, u'n') + ".pdf"));
    f.converter.succeed();

    EXPECT_FALSE(f.model.isBusy());
    EXPECT_EQ(f.model.items()[0].state, State::exported(QUrl::fromLocalFile("/out/One (2).pdf")));
    EXPECT_EQ(f.model.items()[1].state,
              State::failed("LibreOffice could not export this copy. Check for a LibreOffice dialog or save a new "
                            "copy, then retry."));
    // Two of three items are exported and one failed. The wording "need" does not change with the
    // number.
    EXPECT_EQ(f.model.status(), QStringLiteral("2 PDFs exported; 1 need attention."));
    EXPECT_EQ(f.model.completedURLs(),
              (QList{QUrl::fromLocalFile("/out/One (2).pdf"), QUrl::fromLocalFile("/out/" + QString(100, u'n') + ".pdf")}));
    EXPECT_EQ(f.model.failedCount(), 1);
    EXPECT_EQ(f.model.readyCount(), 0);
    // The folder is still chosen, but no item is ready: a failed one waits for an explicit retry.
    EXPECT_FALSE(f.model.canExport());
    ASSERT_EQ(f.batchNotices.size(), 1);
    // The whole map is compared, so a further key, such as a file name or path, would fail here.
    EXPECT_EQ(f.batchNotices[0], (QVariantMap{{"completedCount", 2}, {"outputExtension", "pdf"}}));
}

// The status counts all items, while a notice is posted only when the batch exported at least one:
// three failures give a status line and no notice.
TEST(PresentationPDFModel, SummariesCountTheWholeList)
{
    struct Case {
        const char* name;
        QList<std::optional<PresentationPDFError>> outcomes; // nothing: exported
        QString status;
        int notices;
    };
    const Case cases[] = {
        {"one exported", {std::nullopt}, "1 PDF exported.", 1},
        {"two exported", {std::nullopt, std::nullopt}, "2 PDFs exported.", 1},
        {"all three fail",
         {PresentationPDFError::timedOut, PresentationPDFError::invalidPDF, PresentationPDFError::unavailable},
         "0 PDFs exported; 3 need attention.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.model.accept(decks(int(c.outcomes.size()))));
        f.model.chooseDestination(QUrl::fromLocalFile("/out"));
        f.model.exportItems(false);
        // Each answer goes to the conversion now running, so the outcomes meet the items in list
        // order.
        for (const auto& outcome : c.outcomes) {
            if (outcome)
                f.converter.fail(*outcome);
            else
                f.converter.succeed();
        }
        EXPECT_EQ(f.model.status(), c.status);
        EXPECT_EQ(f.batchNotices.size(), c.notices);
        EXPECT_FALSE(f.model.isBusy());
    }
}

TEST(PresentationPDFModel, CancellingDuringTheSecondOfFiveKeepsTheFirstAndRetriesTheRest)
{
    Fixture f;
    ASSERT_TRUE(f.model.accept(decks(5)));
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    f.converter.succeed();
    ASSERT_EQ(f.converter.calls.size(), 2);
    // Cancelling only signals the token. The batch stays busy until the running conversion has
    // answered, so no new batch can start while that one is still closing down.
    f.model.cancel();
    EXPECT_EQ(f.model.status(), QStringLiteral("Cancelling\u2026 Closing LibreOffice\u2019s temporary copy."));
    EXPECT_TRUE(f.converter.calls[1].cancellation->isCancelled());
    EXPECT_TRUE(f.model.isBusy());
    // The running conversion ends as the service ends it on a cancel.
    f.converter.fail(PresentationPDFError::cancelled);
    EXPECT_EQ(f.converter.calls.size(), 2) << "no item started after the cancel";
    // Items that never started become cancelled too instead of staying ready, which is why the
    // plain export further down finds nothing to do.
    EXPECT_EQ(kinds(f.model), (QList{State::Kind::exported, State::Kind::cancelled, State::Kind::cancelled,
                                     State::Kind::cancelled, State::Kind::cancelled}));
    EXPECT_EQ(f.model.status(), QStringLiteral("Cancelled. 1 exported PDFs kept."));
    EXPECT_FALSE(f.model.isBusy());
    // Cancelled items count as failed here: none failed outright and four were cancelled.
    EXPECT_EQ(f.model.failedCount(), 4);
    // A cancelled batch is still announced when it kept an export.
    ASSERT_EQ(f.batchNotices.size(), 1);
    EXPECT_EQ(f.batchNotices[0]["completedCount"], 1);

    f.model.exportItems(false);
    EXPECT_EQ(f.converter.calls.size(), 2) << "nothing is ready";
    // With true the batch takes the cancelled items and leaves the exported first one alone.
    f.model.exportItems(true);
    ASSERT_EQ(f.converter.calls.size(), 3);
    // Reusing the earlier token would start every retry already cancelled.
    EXPECT_FALSE(f.converter.calls[2].cancellation->isCancelled()) << "a fresh token";
    QList<QUrl> retried;
    for (int i = 0; i < 4; ++i) {
        // The source is read before the answer, because answering starts the next conversion and
        // last() would then be a different call.
        retried.append(f.converter.calls.last().source);
        f.converter.succeed();
    }
    EXPECT_EQ(retried, decks(5).mid(1));
    // The status covers the whole list, one export from the first batch and four from the second,
    // while the notice below counts just the four.
    EXPECT_EQ(f.model.status(), QStringLiteral("5 PDFs exported."));
    ASSERT_EQ(f.batchNotices.size(), 2);
    EXPECT_EQ(f.batchNotices[1]["completedCount"], 4) << "only this batch's exports";
}

// Once a cancel is requested, the running item's own error no longer matters: it ends as
// cancelled, like the item that never started, and no failure sentence is shown for it.
TEST(PresentationPDFModel, AFailureWhileCancelledCountsAsCancelled)
{
    Fixture f;
    ASSERT_TRUE(f.model.accept(decks(2)));
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    f.model.cancel();
    f.converter.fail(PresentationPDFError::exportFailed);
    EXPECT_EQ(kinds(f.model), (QList{State::Kind::cancelled, State::Kind::cancelled}));
    EXPECT_EQ(f.model.status(), QStringLiteral("Cancelled. 0 exported PDFs kept."));
    EXPECT_TRUE(f.batchNotices.isEmpty());
}

// Remove, chooseDestination and exportItems are ignored without a message during a batch, so the
// running batch keeps its list and its folder.
TEST(PresentationPDFModel, WhileBusyOnlyCancelIsHonoured)
{
    Fixture f;
    ASSERT_TRUE(f.model.accept(decks(2)));
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    // Kept as a copy, since the same id is used again once the batch is over.
    const QUuid first = f.model.items()[0].id;
    f.model.remove(first);
    f.model.chooseDestination(QUrl::fromLocalFile("/elsewhere"));
    f.model.exportItems(true);
    EXPECT_EQ(f.model.items().size(), 2);
    EXPECT_EQ(f.model.destination(), QUrl::fromLocalFile("/out"));
    EXPECT_EQ(f.converter.calls.size(), 1);
    f.converter.succeed();
    f.converter.succeed();
    // The batch has ended, so the same call now works, even on an exported item.
    f.model.remove(first);
    EXPECT_EQ(f.model.items().size(), 1);
}

TEST(PresentationPDFModel, AnItemRemovedBeforeItsTurnIsNotExported)
{
    // Removal waits while busy, so the only removed item a batch can meet is
    // one gone before the batch; a retry never brings it back.
    Fixture f;
    ASSERT_TRUE(f.model.accept(decks(2)));
    f.model.remove(f.model.items()[0].id);
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    ASSERT_EQ(f.converter.calls.size(), 1);
    EXPECT_EQ(f.converter.calls[0].source, decks(2)[1]);
}

// Only exported items are handed over, in list order. The second of three fails, so Deck1.pdf and
// Deck3.pdf remain.
TEST(PresentationPDFModel, OrganizeHandsTheExportedPDFsToTheWorkbench)
{
    Fixture f;
    f.model.organizeCompleted();
    EXPECT_EQ(f.workbenchShown, 0) << "nothing exported";
    ASSERT_TRUE(f.model.accept(decks(3)));
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    f.converter.succeed();
    f.converter.fail(PresentationPDFError::destination);
    f.converter.succeed();

    // A busy workbench is neither shown nor given files; the reason goes to errorMessage and the
    // same call can be repeated later.
    f.workbenchBusy = true;
    f.model.organizeCompleted();
    EXPECT_EQ(f.model.errorMessage(), QStringLiteral("PDF Workbench is busy. Finish or cancel its current action first."));
    EXPECT_EQ(f.workbenchShown, 0);
    EXPECT_TRUE(f.imported.isEmpty());

    f.workbenchBusy = false;
    f.model.organizeCompleted();
    EXPECT_EQ(f.workbenchShown, 1);
    ASSERT_EQ(f.imported.size(), 1);
    EXPECT_EQ(f.imported[0], (QList{QUrl::fromLocalFile("/out/Deck1.pdf"), QUrl::fromLocalFile("/out/Deck3.pdf")}));
}

// The function works on a plain list, so no batch has to run. Two items are exported here, but
// with only the second attempted the count is 1; exports from earlier batches stay out. A count of
// zero gives no map at all instead of one holding 0.
TEST(PresentationPDFModel, TheBatchNoticeCountsOnlyThatBatchsExports)
{
    const auto id = [] { return QUuid::createUuid(); };
    const QUuid a = id(), b = id(), c = id();
    const QList<PresentationPDFItem> items{
        {a, deck("A.pptx"), State::exported(QUrl::fromLocalFile("/out/A.pdf"))},
        {b, deck("B.pptx"), State::exported(QUrl::fromLocalFile("/out/B.pdf"))},
        {c, deck("C.pptx"), State::failed("no")},
    };
    struct Case {
        const char* name;
        QSet<QUuid> attempted;
        std::optional<int> count;
    };
    const Case cases[] = {
        {"two of the attempted exported", {a, b, c}, 2},
        {"one attempted and exported", {b}, 1},
        {"only a failed one attempted", {c}, std::nullopt},
        {"none attempted", {}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto info = PresentationPDFBatchCompletion::userInfo(items, k.attempted);
        if (k.count)
            EXPECT_EQ(info, (QVariantMap{{"completedCount", *k.count}, {"outputExtension", "pdf"}}));
        else
            EXPECT_FALSE(info);
    }
}

TEST(PresentationPDFModel, GoingAwayCancelsTheRunningConversionAndIgnoresItsLateAnswer)
{
    // Declared outside the block so that it outlives the model and can still answer afterwards.
    HeldConverter converter;
    {
        // Without notifications and with an empty workbench, which suffices because nothing here
        // is handed over.
        PresentationPDFModel model(converter, PresentationPDFWorkbench{});
        ASSERT_TRUE(model.accept(decks(2)));
        model.chooseDestination(QUrl::fromLocalFile("/out"));
        model.exportItems(false);
        ASSERT_EQ(converter.calls.size(), 1);
        // Checked before the block ends, so the cancel seen after it can only come from the
        // model's destruction.
        EXPECT_FALSE(converter.calls[0].cancellation->isCancelled());
    }
    EXPECT_TRUE(converter.calls[0].cancellation->isCancelled());
    // The late answer must not reach the destroyed model. One that did would touch freed memory or
    // start the second deck.
    converter.fail(PresentationPDFError::cancelled);
    EXPECT_EQ(converter.calls.size(), 1) << "nothing started for a model that is gone";
}
