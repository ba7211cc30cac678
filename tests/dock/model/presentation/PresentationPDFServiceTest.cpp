// The export service over a stand-in office program (a small script in the
// test's own folder, found through the service's program path): the outcome
// of every kind of run, the checks before any run, what the run is given,
// and that nothing of a conversion outlives it but the published PDF.
#include "dock/model/presentation/PresentationPDFService.h"

#include "dock/model/presentation/PresentationFakeOffice.h"
#include "dock/model/presentation/PresentationLyingPackage.h"
#include "dock/model/presentation/PresentationTestFiles.h"
#include "foundation/TaskCancellation.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::test;
using namespace pierlane::testsupport;

namespace {

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failed
// open marks the test as failed but does not stop the caller. The file is flushed and closed when
// `file` goes out of scope, so a program started afterwards sees the whole content.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so a note the program did not write shows up
// as a failed comparison with the expected text.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private folder tree for one test: the service's temporary folder, its
// profile, the sources and the output folder, and the stand-in program.
struct Bench {
    // Declared first and so destroyed last: the folder tree is removed after the other members are
    // gone.
    QTemporaryDir root;
    MemoryPdfDocumentEngine engine;
    QString temporary, profile, sources, output;

    Bench()
    {
        temporary = root.filePath(QStringLiteral("tmp"));
        // Left out of the mkpath loop below, so the profile folder does not exist when a bench is
        // ready. The private-profile test relies on that when it checks the mode the folder was
        // created with.
        profile = root.filePath(QStringLiteral("cache/PierLane/LibreOffice"));
        sources = root.filePath(QStringLiteral("sources"));
        output = root.filePath(QStringLiteral("out"));
        for (const QString& folder : {temporary, sources, output})
            QDir().mkpath(folder);
        writeFile(root.filePath(QStringLiteral("good.pdf")),
                  MemoryPdfDocumentEngine::encode(MemoryPdfDocumentEngine::letterPages(QStringLiteral("s"), 3)));
    }

    // A program that notes what it was given and then runs `behaviour`, with
    // $out the output folder it was told and $copy the file to convert.
    QString program(const QString& behaviour)
    {
        const QString note = root.path();
        // The notes come before the behaviour, so they are there even when the behaviour exits
        // early or kills itself. printf repeats its format for each argument, which gives one
        // argument per line. The behaviour is added after arg(), so a percent sign in it is not
        // taken for a placeholder.
        return writeFakeOffice(root.path(), QStringLiteral("printf '%s\\n' \"$@\" > '%1/args.txt'\n"
                                                           "pwd > '%1/cwd.txt'\n"
                                                           "stat -c %a \"$out\" > '%1/mode.txt'\n"
                                                           "ulimit -v > '%1/limit.txt'\n")
                                                    .arg(note)
                                                + behaviour);
    }

    // The service is handed a bare pointer to this bench's engine, so the bench must outlive it;
    // tests declare the bench first. A timeout of 0 is not an immediate deadline: the cases that
    // pass it expect their program to run to its end.
    std::unique_ptr<PresentationPDFService> service(const QString& program, double timeout = 0)
    {
        PresentationPDFService::Environment environment;
        environment.program = program;
        environment.profileFolder = profile;
        environment.temporaryFolder = temporary;
        environment.pdfEngine = &engine;
        environment.timeoutSeconds = timeout;
        return std::make_unique<PresentationPDFService>(environment);
    }

    // The content is the same minimal PPTX package whatever the name, so a deck named Deck.pptm
    // differs from Deck.pptx by its extension alone. Calling it again with the same name rewrites
    // the file.
    QString deck(const QString& name = QStringLiteral("Deck.pptx"))
    {
        const QString path = sources + QLatin1Char('/') + name;
        writeFile(path, minimalPackage(presentationContentTypes()).bytes());
        return path;
    }

    // Builds the URL without creating anything. It is the name asked for, and the published file
    // may carry a number when that name is taken.
    QUrl wanted(const QString& name = QStringLiteral("Deck.pdf")) const
    {
        return QUrl::fromLocalFile(output + QLatin1Char('/') + name);
    }

    // Hidden entries are listed too, so a leftover dot file in either folder also breaks the
    // expectation of an empty list.
    QStringList workFolders() const { return QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    QStringList outputs() const { return QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// A success turns into PresentationOtherFailure, so comparing the result with an expected
// PresentationPDFError fails the test plainly and no variant access can throw.
PresentationFailure failureOf(const PresentationConversion& outcome)
{
    if (const auto* failure = std::get_if<PresentationFailure>(&outcome))
        return *failure;
    return PresentationOtherFailure{};
}

} // namespace

// Walks a table of shell behaviours through perform() and compares the outcome, the output folder
// and the temporary folder after each run.
TEST(PresentationPDFService, EveryKindOfRunComesToItsOutcome)
{
    struct Case {
        const char* name;
        QString behaviour;
        double timeout;
        // Nothing: published as Deck.pdf.
        std::optional<PresentationPDFError> expected;
    };
    // Several cases write a perfectly good PDF and must still fail, which shows that the file
    // alone does not decide. With exit 1 the status counts, with 5000 bytes of x the amount of
    // output, and with a 0.5 second limit the deadline, since the copy is done before the sleep of
    // 30 seconds begins. The linked PDF has valid content as well, so it is the link that is
    // refused.
    const Case cases[] = {
        {"a PDF written and exit 0", "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"\n"
                                     "echo \"convert $copy -> $out/Presentation.pdf using filter : impress_pdf_Export\"",
         0, std::nullopt},
        {"exit 0 without a PDF", "exit 0", 0, PresentationPDFError::exportFailed},
        {"a PDF written but exit 1", "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"; exit 1", 0,
         PresentationPDFError::exportFailed},
        {"ended by a signal", "kill -9 $$", 0, PresentationPDFError::exportFailed},
        {"a PDF that is no PDF", "printf 'not a pdf' > \"$out/Presentation.pdf\"", 0, PresentationPDFError::invalidPDF},
        {"an empty PDF", ": > \"$out/Presentation.pdf\"", 0, PresentationPDFError::malformed},
        {"a folder where the PDF should be", "mkdir \"$out/Presentation.pdf\"", 0, PresentationPDFError::malformed},
        {"a link where the PDF should be",
         "ln -s \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"", 0, PresentationPDFError::malformed},
        {"more output than kept", "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"; "
                                  "head -c 5000 /dev/zero | tr '\\0' x",
         0, PresentationPDFError::exportFailed},
        {"past the deadline", "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"; sleep 30", 0.5,
         PresentationPDFError::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case keeps the cases apart. With a shared output folder, a Deck.pdf
        // published by one case would show in the listing of the next.
        Bench bench;
        const auto service = bench.service(bench.program(c.behaviour), c.timeout);
        TaskCancellation token;
        // perform() blocks until the outcome is known, so the folders can be looked at straight
        // afterwards.
        const PresentationConversion outcome =
            service->perform(QUrl::fromLocalFile(bench.deck()), bench.wanted(), token);
        if (c.expected) {
            EXPECT_EQ(failureOf(outcome), PresentationFailure(*c.expected));
            EXPECT_EQ(bench.outputs(), QStringList());
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(outcome));
            EXPECT_EQ(std::get<QString>(outcome), bench.output + QStringLiteral("/Deck.pdf"));
            // The published file must match the program's PDF byte for byte; it is not rewritten
            // on the way.
            EXPECT_EQ(fileBytes(std::get<QString>(outcome)), fileBytes(bench.root.filePath(QStringLiteral("good.pdf"))));
            EXPECT_EQ(bench.outputs(), QStringList{QStringLiteral("Deck.pdf")});
        }
        // Stands outside the branch because the work folder has to be gone after a failure as well
        // as after a success.
        EXPECT_EQ(bench.workFolders(), QStringList());
    }
}

// The program succeeds in each of these cases and the PDF it leaves can be decoded or not as the
// table says, so the outcome depends on what the engine finds in the file.
TEST(PresentationPDFService, TheProducedPDFIsCheckedBeforeAnythingIsPublished)
{
    MemoryPdfFile encrypted = MemoryPdfDocumentEngine::letterPages(QStringLiteral("e"), 1);
    encrypted.encrypted = true;
    MemoryPdfFile locked = MemoryPdfDocumentEngine::letterPages(QStringLiteral("l"), 1);
    locked.locked = true;
    MemoryPdfFile flat = MemoryPdfDocumentEngine::letterPages(QStringLiteral("f"), 2);
    // The second page gets the zero height while the first stays normal, so a check that looked at
    // the first page alone would let this file through.
    flat.pages[1].geometry.mediaBox = QRectF(0, 0, 612, 0);
    struct Case {
        const char* name;
        MemoryPdfFile file;
        bool published;
    };
    // The first two rows pin the page limit from both sides: 2,000 pages are still published and
    // 2,001 are refused as invalidPDF.
    const Case cases[] = {
        {"2,000 pages", MemoryPdfDocumentEngine::letterPages(QStringLiteral("p"), 2000), true},
        {"2,001 pages", MemoryPdfDocumentEngine::letterPages(QStringLiteral("p"), 2001), false},
        {"no page", MemoryPdfFile{}, false},
        {"encrypted", encrypted, false},
        {"locked", locked, false},
        {"a page of no height", flat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        // Written into the bench root, where the program also lies, because the behaviour looks
        // for made.pdf in its own folder.
        writeFile(bench.root.filePath(QStringLiteral("made.pdf")), MemoryPdfDocumentEngine::encode(c.file));
        const auto service =
            bench.service(bench.program("cp \"$(dirname \"$0\")/made.pdf\" \"$out/Presentation.pdf\""));
        TaskCancellation token;
        const PresentationConversion outcome =
            service->perform(QUrl::fromLocalFile(bench.deck()), bench.wanted(), token);
        if (c.published)
            EXPECT_TRUE(std::holds_alternative<QString>(outcome));
        else
            EXPECT_EQ(failureOf(outcome), PresentationFailure(PresentationPDFError::invalidPDF));
        EXPECT_EQ(bench.outputs().size(), c.published ? 1 : 0);
        EXPECT_EQ(bench.workFolders(), QStringList());
    }
}

// The program's behaviour is to touch a marker file. After a refusal that marker must be missing,
// which proves that the program was not started.
TEST(PresentationPDFService, RefusalsComeBeforeTheProgramRuns)
{
    // Source and destination are functions because their paths depend on the bench, which is made
    // anew inside the loop. They run just before perform() and can also prepare files or links.
    struct Case {
        const char* name;
        std::function<QUrl(Bench&)> source;
        std::function<QUrl(Bench&)> destination;
        bool program;
        bool cancelled;
        PresentationPDFError expected;
    };
    const auto deck = [](Bench& b) { return QUrl::fromLocalFile(b.deck()); };
    const auto wanted = [](Bench& b) { return b.wanted(); };
    const Case cases[] = {
        {"a token cancelled at the start", deck, wanted, true, true, PresentationPDFError::cancelled},
        {"a macro-enabled deck", [](Bench& b) { return QUrl::fromLocalFile(b.deck(QStringLiteral("Deck.pptm"))); },
         wanted, true, false, PresentationPDFError::unsupported},
        {"a remote source", [](Bench&) { return QUrl(QStringLiteral("https://example.com/Deck.pptx")); }, wanted,
         true, false, PresentationPDFError::unsupported},
        {"a destination that is no PDF", deck, [](Bench& b) { return b.wanted(QStringLiteral("Deck.png")); }, true,
         false, PresentationPDFError::destination},
        {"a remote destination", deck, [](Bench&) { return QUrl(QStringLiteral("https://example.com/Deck.pdf")); },
         true, false, PresentationPDFError::destination},
        {"the source itself through a link", deck,
         [](Bench& b) {
             // The name ends in .pdf, so the extension gives no reason to refuse it. The link
             // leads to the deck being converted, and publishing over it could touch the source. A
             // link can be made before its target exists, so it does not matter which of the two
             // functions in the perform() call runs first.
             QFile::link(b.sources + QStringLiteral("/Deck.pptx"), b.output + QStringLiteral("/Same.pdf"));
             return b.wanted(QStringLiteral("Same.pdf"));
         },
         true, false, PresentationPDFError::destination},
        {"no office program", deck, wanted, false, false, PresentationPDFError::unavailable},
        {"a source given as a link",
         [](Bench& b) {
             // The link leads to a sound deck, so the refusal comes from the link and not from the
             // content behind it.
             const QString link = b.sources + QStringLiteral("/Link.pptx");
             QFile::link(b.deck(), link);
             return QUrl::fromLocalFile(link);
         },
         wanted, true, false, PresentationPDFError::malformed},
        {"an empty source",
         [](Bench& b) {
             const QString path = b.sources + QStringLiteral("/Empty.pptx");
             writeFile(path, {});
             return QUrl::fromLocalFile(path);
         },
         wanted, true, false, PresentationPDFError::malformed},
        {"a source one byte over 64 MiB",
         [](Bench& b) {
             // 64 MiB is 64 * 1,048,576 = 67,108,864 bytes, so 67,108,865 is the smallest size
             // over the limit. resize() reaches it without the test writing that many bytes.
             const QString path = b.sources + QStringLiteral("/Big.pptx");
             QFile file(path);
             // EXPECT and not ASSERT, since ASSERT returns without a value and this function must
             // return a QUrl.
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             EXPECT_TRUE(file.resize(67'108'865));
             return QUrl::fromLocalFile(path);
         },
         wanted, true, false, PresentationPDFError::tooLarge},
        {"a PPTX whose slide inflates to 300 MiB, recorded as 400 bytes",
         [](Bench& b) {
             // 300 * 1,048,576 is 314,572,800 bytes. A check that believed the recorded 400 bytes
             // would accept the deck, so expecting tooLarge requires measuring what really comes
             // out of the package.
             const QString path = b.sources + QStringLiteral("/Bomb.pptx");
             writeFile(path, lyingPackage(300 * 1'048'576LL).bytes());
             return QUrl::fromLocalFile(path);
         },
         wanted, true, false, PresentationPDFError::tooLarge},
        {"a PPTX that is no package",
         [](Bench& b) {
             // The extension is right and the size is within limits, so the content itself has to
             // be examined to refuse this one.
             const QString path = b.sources + QStringLiteral("/Text.pptx");
             writeFile(path, "just text");
             return QUrl::fromLocalFile(path);
         },
         wanted, true, false, PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        const QString ran = bench.root.filePath(QStringLiteral("ran.txt"));
        // Without a program the path leads into a folder that was not created, so there is nothing
        // to start.
        const QString program = c.program ? bench.program(QStringLiteral("touch '%1'").arg(ran))
                                          : bench.root.filePath(QStringLiteral("absent/soffice"));
        const auto service = bench.service(program);
        TaskCancellation token;
        // Cancelled before perform() is called, so the service must look at the token before it
        // does any work.
        if (c.cancelled)
            token.cancel();
        const PresentationConversion outcome = service->perform(c.source(bench), c.destination(bench), token);
        EXPECT_EQ(failureOf(outcome), PresentationFailure(c.expected));
        EXPECT_FALSE(QFileInfo::exists(ran));
        EXPECT_EQ(bench.workFolders(), QStringList());
    }
}

// Reads back the notes that Bench::program writes before the behaviour, and compares them with
// what the service is expected to pass and set up.
TEST(PresentationPDFService, TheProgramConvertsAPrivateCopyOnThePrivateProfile)
{
    Bench bench;
    // The copy is saved to the bench root because the work folder is gone by the time perform()
    // returns, and the test could no longer read it there.
    const auto service = bench.service(bench.program(
        "cp \"$copy\" '" + bench.root.filePath(QStringLiteral("copy.bin")) + "'\n"
        "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\""));
    // A space and an upper-case extension in the name check two things: the source is accepted
    // regardless of case, and the program still sees a plain Presentation.pptx.
    const QString source = bench.deck(QStringLiteral("Quarterly Review.PPTX"));
    TaskCancellation token;
    const PresentationConversion outcome =
        service->perform(QUrl::fromLocalFile(source), bench.wanted(QStringLiteral("Quarterly Review.pdf")), token);
    ASSERT_TRUE(std::holds_alternative<QString>(outcome));

    // The last newline would leave an empty part at the end, which SkipEmptyParts drops. An empty
    // argument would be dropped as well and make the count below differ from 9.
    const QStringList arguments =
        QString::fromUtf8(fileBytes(bench.root.filePath(QStringLiteral("args.txt")))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 9);
    // The profile goes in as a fully encoded file URL, not as a plain path.
    EXPECT_EQ(arguments[0], QStringLiteral("-env:UserInstallation=")
                                + QUrl::fromLocalFile(bench.profile).toString(QUrl::FullyEncoded));
    EXPECT_EQ(arguments.mid(1, 5), (QStringList{"--headless", "--norestore", "--nolockcheck", "--convert-to", "pdf"}));
    EXPECT_EQ(arguments[6], QStringLiteral("--outdir"));
    // The folder name ends in an upper-case UUID. The temporary path is escaped because it may
    // hold characters that mean something in a regular expression.
    const QRegularExpression workFolder(QStringLiteral("^%1/PierLane-Presentation-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                       "[0-9A-F]{4}-[0-9A-F]{12}$")
                                            .arg(QRegularExpression::escape(bench.temporary)));
    EXPECT_TRUE(workFolder.match(arguments[7]).hasMatch()) << arguments[7].toStdString();
    // The copy lies in the very folder the PDF is written to, so removing that one folder clears
    // away both.
    EXPECT_EQ(arguments[8], arguments[7] + QStringLiteral("/Presentation.pptx"));
    EXPECT_EQ(QString::fromUtf8(fileBytes(bench.root.filePath(QStringLiteral("cwd.txt")))).trimmed(), arguments[7]);
    EXPECT_EQ(fileBytes(bench.root.filePath(QStringLiteral("mode.txt"))).trimmed(), "700");
    // RLIMIT_AS as the shell reports it, in KiB: 1 GiB.
    EXPECT_EQ(fileBytes(bench.root.filePath(QStringLiteral("limit.txt"))).trimmed(), "1048576");
    EXPECT_EQ(fileBytes(bench.root.filePath(QStringLiteral("copy.bin"))), fileBytes(source));
    // lstat looks at the entry itself, so the mode of a link's target cannot stand in for that of
    // the profile. The mask 07777 includes the set-id and sticky bits, which must be clear too.
    struct stat profile {};
    ASSERT_EQ(::lstat(QFile::encodeName(bench.profile).constData(), &profile), 0);
    EXPECT_EQ(profile.st_mode & 07777, 0700u);
    EXPECT_EQ(bench.workFolders(), QStringList());
}

// Numbering starts at 2: with Deck.pdf and Deck (2).pdf taken, the result is Deck (3).pdf.
TEST(PresentationPDFService, ATakenNameGetsTheNextFreeNumberAndStaysUntouched)
{
    Bench bench;
    writeFile(bench.output + QStringLiteral("/Deck.pdf"), "first");
    writeFile(bench.output + QStringLiteral("/Deck (2).pdf"), "second");
    const auto service =
        bench.service(bench.program("cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\""));
    TaskCancellation token;
    const PresentationConversion outcome = service->perform(QUrl::fromLocalFile(bench.deck()), bench.wanted(), token);
    ASSERT_TRUE(std::holds_alternative<QString>(outcome));
    EXPECT_EQ(std::get<QString>(outcome), bench.output + QStringLiteral("/Deck (3).pdf"));
    EXPECT_EQ(fileBytes(bench.output + QStringLiteral("/Deck.pdf")), "first");
    EXPECT_EQ(fileBytes(bench.output + QStringLiteral("/Deck (2).pdf")), "second");
    // The two old files and the new one, so no partly written file is left in the output folder.
    EXPECT_EQ(bench.outputs().size(), 3);
}

TEST(PresentationPDFService, CancellingKillsTheWholeGroupAtOnceAndRemovesTheWorkFolder)
{
    Bench bench;
    // The program writes its number to a .part file and renames it. A rename within one folder is
    // atomic, so once pid.txt exists it holds the whole number.
    const QString pidFile = bench.root.filePath(QStringLiteral("pid.txt"));
    // The program starts a child of its own, as the suite does, and waits.
    const auto service = bench.service(bench.program(
        QStringLiteral("sleep 60 &\necho $$ > '%1.part'; mv '%1.part' '%1'\nwait").arg(pidFile)));
    TaskCancellation token;
    PresentationConversion outcome;
    // perform() blocks, so it runs on a thread of its own while this one cancels the token.
    // `outcome` is written by the worker and read here after join(), which makes the plain
    // variable sufficient.
    std::thread worker([&] { outcome = service->perform(QUrl::fromLocalFile(bench.deck()), bench.wanted(), token); });
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(pidFile); }, 10'000));
    // The script notes $$, the process number of its own shell. Using it as a group number works
    // because the service starts the program as the leader of a new process group.
    const qint64 group = fileBytes(pidFile).trimmed().toLongLong();
    // Text that is no number converts to 0, so this stops the test before a meaningless group is
    // probed.
    ASSERT_GT(group, 1);
    EXPECT_TRUE(processGroupAlive(group));
    const auto cancelledAt = std::chrono::steady_clock::now();
    token.cancel();
    worker.join();
    // The child sleeps for 60 seconds, so returning within 3 shows that the cancellation ended the
    // run and not the program itself.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::seconds(3));
    EXPECT_EQ(failureOf(outcome), PresentationFailure(PresentationPDFError::cancelled));
    // Polled because a killed child whose parent is gone can remain in the process table for a
    // moment until it is reaped.
    EXPECT_TRUE(waitUntil([&] { return !processGroupAlive(group); }, 3'000));
    EXPECT_EQ(bench.workFolders(), QStringList());
    EXPECT_EQ(bench.outputs(), QStringList());
}

// Uses convert(), which returns at once and answers later through a callback, where the tests
// above call the blocking perform().
TEST(PresentationPDFService, ConvertAnswersOnTheCallersThreadAndTellsOfTheExport)
{
    Bench bench;
    AppNotifications notifications;
    QList<QVariantMap> told;
    QObject::connect(&notifications, &AppNotifications::posted,
                     [&](const QString& name, const QVariant&, const QVariantMap& info) {
                         if (name == u"presentationPDFDidExport")
                             told.append(info);
                     });
    // Filled in by hand because Bench::service() sets no notifications. The converter is declared
    // after `notifications` and the bench, so it is destroyed before the objects it points to.
    PresentationPDFService::Environment environment;
    environment.program = bench.program("cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"");
    environment.profileFolder = bench.profile;
    environment.temporaryFolder = bench.temporary;
    environment.pdfEngine = &bench.engine;
    environment.notifications = &notifications;
    PresentationPDFService converter(environment);

    QList<PresentationConversion> answers;
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    // One deck that converts and one that is refused for its extension: both must be answered, in
    // the order they were submitted.
    for (const QString& name : {QStringLiteral("Deck.pptx"), QStringLiteral("Other.pptm")})
        converter.convert(QUrl::fromLocalFile(bench.deck(name)), bench.wanted(), std::make_shared<TaskCancellation>(),
                        [&](PresentationConversion outcome) {
                            // Once one answer arrives on another thread the flag stays false,
                            // whatever the later answers do.
                            onCaller = onCaller && std::this_thread::get_id() == caller;
                            answers.append(std::move(outcome));
                        });
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }, 20'000));
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(answers[0], PresentationConversion(bench.output + QStringLiteral("/Deck.pdf")));
    EXPECT_EQ(answers[1], PresentationConversion(PresentationFailure(PresentationPDFError::unsupported)));
    // Two answers but one notification: the refused deck is not announced.
    ASSERT_EQ(told.size(), 1);
    // The whole map is compared, so adding a file name or a path to the notification would fail
    // here.
    EXPECT_EQ(told[0], (QVariantMap{{"sourceExtension", "pptx"}, {"outputExtension", "pdf"}}));
}

TEST(PresentationPDFService, ConversionsSubmittedTogetherRunOneAfterAnother)
{
    Bench bench;
    // Each run notes the work folders there are while it runs, then takes
    // its time, so that a second run started meanwhile would see two.
    PresentationPDFService::Environment environment;
    // seen.txt is appended to, so it gathers the listings of the three runs. One after another
    // they give 1 + 1 + 1 = 3 lines; if two runs overlapped, a listing would hold two folders and
    // the total would be higher.
    environment.program = bench.program(QStringLiteral("ls '%1' >> '%2'\nsleep 0.3\n"
                                                       "cp \"$(dirname \"$0\")/good.pdf\" \"$out/Presentation.pdf\"")
                                            .arg(bench.temporary, bench.root.filePath(QStringLiteral("seen.txt"))));
    environment.profileFolder = bench.profile;
    environment.temporaryFolder = bench.temporary;
    environment.pdfEngine = &bench.engine;
    PresentationPDFService service(environment);
    QStringList published;
    // The three decks ask for the same Deck.pdf, so the number each one gets also shows the order
    // in which they were published.
    for (const QString& name : {QStringLiteral("One.pptx"), QStringLiteral("Two.pptx"), QStringLiteral("Three.pptx")})
        service.convert(QUrl::fromLocalFile(bench.deck(name)), bench.wanted(QStringLiteral("Deck.pdf")),
                        std::make_shared<TaskCancellation>(), [&](PresentationConversion outcome) {
                            // Failures are not recorded, so a failed conversion leaves the list
                            // short and the wait below runs into its limit.
                            if (const auto* path = std::get_if<QString>(&outcome))
                                published.append(QFileInfo(*path).fileName());
                        });
    ASSERT_TRUE(waitUntil([&] { return published.size() == 3; }, 20'000));
    // In submission order, each under the next free name.
    EXPECT_EQ(published, (QStringList{"Deck.pdf", "Deck (2).pdf", "Deck (3).pdf"}));
    const QStringList seen =
        QString::fromUtf8(fileBytes(bench.root.filePath(QStringLiteral("seen.txt")))).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(seen.size(), 3) << "one work folder at a time";
    // Three lines could also be one folder name seen three times; the set proves that the names
    // differ.
    EXPECT_EQ(QSet<QString>(seen.cbegin(), seen.cend()).size(), 3) << "a fresh folder for each";
    EXPECT_EQ(bench.workFolders(), QStringList());
}
