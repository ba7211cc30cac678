/*
 * Runs the feedback delivery against a fake mail program and a recording save panel, and checks
 * what reaches the mail program, what is left on disk and which sentences the user is told. The
 * fixture puts the fake first on PATH, gives the delivery a temporary folder of its own and
 * collects its sentences. A test sets the options, calls make(), then composes or exports and
 * looks at the records. The tests of the attachment alone need no fixture: they create, remove and
 * sweep folders directly. Timeouts are shortened through the options, so the order of events rests
 * on the gaps between those times and the fake's sleep.
 */
#include "support/FeedbackDelivery.h"
#include "support/RecordingFeedbackSavePanel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

using namespace pierlane;
using namespace std::chrono_literals;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// The permission bits of the entry itself, a link not followed; -1 when it cannot be read, which
// equals no expected mode.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A stand-in for xdg-email first on PATH: it records its arguments (one per
// line, the body's line feeds escaped), what it found at the attachment (its
// content, its mode and its folder's mode), then sleeps FAKE_MAIL_SLEEP
// seconds and exits with FAKE_MAIL_EXIT.
class FakeMail {
public:
    FakeMail()
        : m_path(QByteArray(qgetenv("PATH")).isEmpty() ? QByteArray() : QByteArray(qgetenv("PATH")))
    {
        // The file must bear the very name that the delivery looks up on PATH.
        const QString script = m_bin.filePath(QStringLiteral("xdg-email"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // Calls are numbered by counting the folders already there, so the first writes to call0
        // and the next to call1. The attachment is copied and its modes are read before the sleep,
        // which shows them as they were while the mail program ran. The "ended" file appears only
        // after the sleep.
        file.write("#!/bin/sh\n"
                   "out=\"$FAKE_MAIL_RECORD\"\n"
                   "n=$(ls \"$out\" 2>/dev/null | wc -l)\n"
                   "dir=\"$out/call$n\"; mkdir \"$dir\"\n"
                   "for a in \"$@\"; do printf '%s' \"$a\" | tr '\\n' '|' >> \"$dir/args\"; echo >> \"$dir/args\"; done\n"
                   "prev=\"\"\n"
                   "for a in \"$@\"; do\n"
                   "  if [ \"$prev\" = --attach ]; then cp \"$a\" \"$dir/attachment\";\n"
                   "    stat -c %a \"$a\" > \"$dir/filemode\"; stat -c %a \"$(dirname \"$a\")\" > \"$dir/foldermode\"; fi\n"
                   "  prev=\"$a\"\n"
                   "done\n"
                                      "sleep \"${FAKE_MAIL_SLEEP:-0}\"\n"
                   "touch \"$dir/ended\"\n"
                   "exit \"${FAKE_MAIL_EXIT:-0}\"\n");
        file.close();
        // Without the execute bit the PATH search would pass over the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder, since the script itself needs ls, tr, cp, stat
        // and the like.
        m_pathEnv.emplace("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        m_record.emplace("FAKE_MAIL_RECORD", QFile::encodeName(m_records.path()));
    }

    // A call's folder is made before the script sleeps, so a mail program still running is counted
    // too.
    int calls() const { return int(QDir(m_records.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
    // The raw content of one record, with the line feed that stat or echo put at its end: a mode
    // reads "600\n".
    QString call(int index, const char* name) const
    {
        QFile file(m_records.filePath(QStringLiteral("call%1/").arg(index) + QLatin1String(name)));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    // The last line feed is cut off first, as the split would otherwise yield an empty argument
    // too many. Line feeds within an argument show as "|".
    QStringList arguments(int index) const
    {
        QString text = call(index, "args");
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    // Tells a mail program that ran to its end from one that was killed or is still asleep.
    bool ended(int index) const
    {
        return QFile::exists(m_records.filePath(QStringLiteral("call%1/ended").arg(index)));
    }

private:
    QByteArray m_path;
    // Both folders are declared before the environment entries, so at destruction the variables
    // are restored first and the folders deleted afterwards.
    QTemporaryDir m_bin;
    QTemporaryDir m_records;
    std::optional<ScopedEnvironment> m_pathEnv;
    std::optional<ScopedEnvironment> m_record;
};

// The temporary folder, the fake and the panel are declared before the delivery, so they outlive
// it: its destructor still removes folders, and its options point at the panel.
class FeedbackDeliveryTest : public ::testing::Test {
protected:
    // The mail program and the times keep their defaults; a test changes what it needs before it
    // hands the options to make().
    FeedbackDelivery::Options options()
    {
        FeedbackDelivery::Options o;
        o.temporaryFolder = m_temp.path();
        o.savePanel = &panel;
        return o;
    }
    // Replaces a delivery made earlier in the same test, which is destroyed here. The sentences
    // are kept, so a test that loops over cases clears them itself.
    void make(FeedbackDelivery::Options o)
    {
        delivery = std::make_unique<FeedbackDelivery>(std::move(o));
        delivery->completed = [this](const QString& sentence) { sentences << sentence; };
    }
    // The report holds a character outside ASCII, so that a wrong encoding shows in the copy the
    // fake takes.
    static FeedbackDraft draft(bool withReport)
    {
        FeedbackDraft d{QStringLiteral("name@example.org"), QStringLiteral("The dock hides too early."), false,
                        std::nullopt};
        if (withReport)
            d.diagnostic = FeedbackDiagnosticReport{QStringLiteral("PierLane diagnostic attachment\n\u00e9\n"), 0};
        return d;
    }
    // Composes and waits for the outcome; answers what `done` said.
    std::optional<bool> compose(const FeedbackDraft& d)
    {
        // Stays empty if `done` is not called within ten seconds. An empty optional equals neither
        // true nor false, so comparing the result also proves that the callback came.
        std::optional<bool> written;
        delivery->compose(d, [&written](bool w) { written = w; });
        waitUntil([&] { return written.has_value(); }, 10000);
        return written;
    }
    // Hidden folders are listed too, so nothing left behind goes unnoticed.
    QStringList folders() const
    {
        return QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir m_temp;
    FakeMail mail;
    testsupport::RecordingFeedbackSavePanel panel;
    std::unique_ptr<FeedbackDelivery> delivery;
    QStringList sentences;
};

TEST_F(FeedbackDeliveryTest, ABodyOnlyDraftReachesTheMailProgramAsArguments)
{
    make(options());
    EXPECT_EQ(compose(draft(false)), true);
    EXPECT_EQ(sentences, QStringList{QStringLiteral("Your mail program opened for your review. Send or cancel there.")});
    ASSERT_EQ(mail.calls(), 1);
    // Brought into the form the fake records, where each line feed of the body is a "|".
    QString body = draft(false).body();
    body.replace(QLatin1Char('\n'), QLatin1Char('|'));
    EXPECT_EQ(mail.arguments(0), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                              QStringLiteral("PierLane feedback"), QStringLiteral("--body"), body,
                                              QStringLiteral("--to"), QStringLiteral("name@example.org")}));
    EXPECT_TRUE(folders().isEmpty());
    // The sentence and the end of the composition need not come in the same turn of the event
    // loop, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !delivery->composing(); }));
}

TEST_F(FeedbackDeliveryTest, ANulInTheMessageNeitherCutsTheBodyNorDropsTheConsentLines)
{
    make(options());
    FeedbackDraft d = draft(false);
    // One NUL in the middle and one at the end: a program's arguments are C strings, which end at
    // the first NUL, so a body passed on as it is would lose all that follows "before".
    d.message = QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after") + QChar(u'\0');
    EXPECT_EQ(compose(d), true);
    ASSERT_EQ(mail.calls(), 1);
    const QStringList arguments = mail.arguments(0);
    // indexOf gives -1 for a missing option, which becomes 0 here and fails the first check; the
    // second makes sure that a value follows the option.
    const qsizetype body = arguments.indexOf(QStringLiteral("--body")) + 1;
    ASSERT_GT(body, 0);
    ASSERT_LT(body, arguments.size());
    // Both NULs are gone and the text around them is joined. The "||" is the empty line between
    // the message and the consent lines.
    EXPECT_EQ(arguments[body], QStringLiteral("beforeafter||Allow my feedback on the PierLane website: No.|"
                                              "This permission applies to the feedback message, not diagnostic "
                                              "logs.|Reviewed diagnostic attachment: No."));
    EXPECT_EQ(arguments.mid(body + 1), (QStringList{QStringLiteral("--to"), QStringLiteral("name@example.org")}));
}

TEST_F(FeedbackDeliveryTest, TheAttachmentIsPrivateAndOutlivesTheMailProgramUntilQuit)
{
    make(options());
    EXPECT_EQ(compose(draft(true)), true);
    ASSERT_EQ(folders().size(), 1);
    const QString folder = folders().first();
    // The folder's name ends in a UUID in upper case, in groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PierLane-Feedback-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                  "[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(folder)
                    .hasMatch())
        << folder.toStdString();
    const QString file = QDir(m_temp.path()).filePath(folder + QStringLiteral("/PierLane-diagnostics.txt"));
    const QStringList args = mail.arguments(0);
    // The seven arguments of a draft without a report, plus --attach and its path, which stand
    // between the body and --to.
    ASSERT_EQ(args.size(), 9);
    EXPECT_EQ(args.at(5), QStringLiteral("--attach"));
    EXPECT_EQ(args.at(6), file);
    EXPECT_EQ(mail.call(0, "attachment"), QStringLiteral("PierLane diagnostic attachment\n\u00e9\n"));
    // Only the owner may read the file or enter its folder, and this already holds while the mail
    // program runs.
    EXPECT_EQ(mail.call(0, "filemode"), QStringLiteral("600\n"));
    EXPECT_EQ(mail.call(0, "foldermode"), QStringLiteral("700\n"));
    EXPECT_EQ(QDir(m_temp.path() + QLatin1Char('/') + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                        QDir::Hidden),
              QStringList{QStringLiteral("PierLane-diagnostics.txt")});

    // xdg-email returned: composing is possible again, yet the mail client
    // may read the file only when the message is sent, so it stays.
    ASSERT_TRUE(waitUntil([&] { return !delivery->composing(); }));
    // Leaves time for a removal tied to the mail program's exit to happen, so that the next check
    // would catch it.
    spinFor(50);
    EXPECT_TRUE(QFile::exists(file));
    // Nothing here learns whether the message was sent or cancelled.
    EXPECT_EQ(sentences, QStringList{QStringLiteral("Your mail program opened for your review. Send or cancel there.")});

    // Quitting removes the folder before it returns; no event loop runs between this call and the
    // check.
    delivery->quit();
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_EQ(sentences.size(), 1); // quitting says nothing
}

TEST_F(FeedbackDeliveryTest, AFailingOrMissingMailProgramIsUnavailableAndTheAttachmentGoesAtOnce)
{
    struct Case {
        const char* name;
        const char* exitCode;
        QString program;
    };
    // The first program starts and fails, while the other two never start, so the exit code given
    // for them plays no part.
    const std::vector<Case> cases{
        {"non-zero exit", "3", QStringLiteral("xdg-email")},
        {"not installed", "0", QStringLiteral("pierlane-no-such-mail-program")},
        {"a path that is not there", "0", QStringLiteral("/nonexistent/xdg-email")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment exitCode("FAKE_MAIL_EXIT", QByteArray(c.exitCode));
        FeedbackDelivery::Options o = options();
        o.mailProgram = c.program;
        make(o);
        sentences.clear();
        // `done` answers true although no mail opened: the failure is told by the sentence alone.
        EXPECT_EQ(compose(draft(true)), true);
        EXPECT_EQ(sentences, QStringList{QStringLiteral("Your mail program is unavailable. Copy your message or export it below.")});
        // Checked without waiting, since the attachment must be gone and the composition over by
        // the time `done` is heard.
        EXPECT_TRUE(folders().isEmpty());
        EXPECT_FALSE(delivery->composing());
    }
}

TEST_F(FeedbackDeliveryTest, AMailProgramStillRunningHasOpenedTheMessageAndHoldsTheComposition)
{
    ScopedEnvironment sleep("FAKE_MAIL_SLEEP", QByteArray("1"));
    FeedbackDelivery::Options o = options();
    // Far shorter than the fake's sleep of one second, so the sentence comes from this timer and
    // not from the program's exit.
    o.openedAfter = 150ms;
    make(o);
    EXPECT_EQ(compose(draft(false)), true);
    EXPECT_EQ(sentences, QStringList{QStringLiteral("Your mail program opened for your review. Send or cancel there.")});
    EXPECT_TRUE(delivery->composing());

    // A second composition while the first is open does nothing.
    std::optional<bool> second;
    delivery->compose(draft(false), [&](bool w) { second = w; });
    // The callback runs within compose() itself, as no event loop turns before this check. Its
    // answer is true even though nothing was started.
    EXPECT_EQ(second, true);
    EXPECT_EQ(mail.calls(), 1);

    EXPECT_TRUE(waitUntil([&] { return !delivery->composing(); }, 5000));
    // The exit of a program already reported as open adds no second sentence.
    EXPECT_EQ(sentences.size(), 1);
}

TEST_F(FeedbackDeliveryTest, TheAttachmentExpiresThirtyMinutesAfterMailOpened)
{
    // The defaults are checked here because the tests replace them with much shorter times.
    EXPECT_EQ(FeedbackDelivery::Options{}.expiry, std::chrono::minutes(30));
    EXPECT_EQ(FeedbackDelivery::Options{}.openedAfter, std::chrono::seconds(5));
    FeedbackDelivery::Options o = options();
    o.expiry = 300ms;
    make(o);
    EXPECT_EQ(compose(draft(true)), true);
    ASSERT_EQ(folders().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return folders().isEmpty(); }));
    // The second sentence names 30 minutes even with an expiry of 300 ms: its text is fixed and
    // not worked out from the option.
    EXPECT_EQ(sentences, (QStringList{QStringLiteral("Your mail program opened for your review. Send or cancel there."),
                                      QStringLiteral("Temporary attachment removed after 30 minutes. Export a copy "
                                                     "if needed.")}));
    EXPECT_TRUE(delivery->lentAttachments().isEmpty());
}

TEST_F(FeedbackDeliveryTest, ExpiryEndsACompositionStillOpenWithoutKillingTheMailProgram)
{
    ScopedEnvironment sleep("FAKE_MAIL_SLEEP", QByteArray("2"));
    FeedbackDelivery::Options o = options();
    // The times are spread out so that each step has one possible cause: opened after 100 ms,
    // expired after 400 ms, and the fake's own exit only after two seconds.
    o.openedAfter = 100ms;
    o.expiry = 400ms;
    make(o);
    EXPECT_EQ(compose(draft(false)), true);
    EXPECT_TRUE(delivery->composing());
    // The limit of 1500 ms is below the fake's two seconds, so only the expiry can end the
    // composition in time.
    EXPECT_TRUE(waitUntil([&] { return !delivery->composing(); }, 1500));
    // The process is still followed after the composition has ended, so that its exit can be
    // collected.
    EXPECT_EQ(delivery->followedMailPrograms(), 1);
    EXPECT_FALSE(mail.ended(0));
    // The mail program runs to its own end and is reaped then.
    EXPECT_TRUE(waitUntil([&] { return mail.ended(0); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return delivery->followedMailPrograms() == 0; }, 5000));
    // Without an attachment there is nothing to say was removed.
    EXPECT_EQ(sentences.size(), 1);
}

TEST_F(FeedbackDeliveryTest, AnOversizeReportIsRefusedBeforeAnyFolderIsMade)
{
    make(options());
    FeedbackDraft d = draft(true);
    d.diagnostic->text = QString(24577, QLatin1Char('x'));
    // A refused report is the case in which `done` answers false; the drafts ignored further down
    // answer true.
    EXPECT_EQ(compose(d), false);
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_EQ(mail.calls(), 0);
    EXPECT_TRUE(sentences.isEmpty());
    EXPECT_FALSE(delivery->composing());
}

TEST_F(FeedbackDeliveryTest, AnUnacceptableDraftIsIgnored)
{
    make(options());
    struct Case {
        QString recipient;
        QString message;
    };
    // An address that begins with a hyphen, as an option does, one without an @, a message of
    // nothing but white space, and one of 12001 characters.
    const std::vector<Case> cases{
        {QStringLiteral("-x@example.org"), QStringLiteral("hi")},
        {QStringLiteral("nobody"), QStringLiteral("hi")},
        {QStringLiteral("name@example.org"), QStringLiteral(" \n ")},
        {QStringLiteral("name@example.org"), QString(12001, QLatin1Char('m'))},
    };
    for (const Case& c : cases) {
        // True here does not mean that a mail was opened; the empty records below show that
        // nothing was.
        EXPECT_EQ(compose({c.recipient, c.message, false, std::nullopt}), true);
    }
    EXPECT_EQ(mail.calls(), 0);
    EXPECT_TRUE(sentences.isEmpty());
}

TEST_F(FeedbackDeliveryTest, DestroyingTheDeliveryRemovesItsAttachments)
{
    make(options());
    EXPECT_EQ(compose(draft(true)), true);
    ASSERT_EQ(folders().size(), 1);
    // No quit() comes first: the destructor alone has to clear the folder.
    delivery.reset();
    EXPECT_TRUE(folders().isEmpty());
}

TEST(FeedbackAttachmentTest, RemovalTakesOnlyOurFileAndNeverFollowsALink)
{
    QTemporaryDir temp;
    const FeedbackDiagnosticReport report{QStringLiteral("text\n"), 0};

    // Something else in the folder: our file goes, the folder and the other stay.
    FeedbackAttachmentCreated first = FeedbackAttachment::create(report, temp.path());
    ASSERT_TRUE(first.attachment);
    // With this file inside, the folder is not empty and has to survive the removal.
    const QString other = QDir(first.attachment->directory).filePath(QStringLiteral("someone-elses.txt"));
    QFile(other).open(QIODevice::WriteOnly);
    first.attachment->remove();
    EXPECT_FALSE(QFile::exists(first.attachment->file));
    EXPECT_TRUE(QFile::exists(other));

    // The folder replaced by a link to another folder: nothing there is touched.
    FeedbackAttachmentCreated second = FeedbackAttachment::create(report, temp.path());
    ASSERT_TRUE(second.attachment);
    QTemporaryDir elsewhere;
    // Bears the same name as our attachment, so a removal that went through the link would delete
    // exactly this file.
    const QString precious = QDir(elsewhere.path()).filePath(FeedbackAttachment::fileName);
    QFile(precious).open(QIODevice::WriteOnly);
    // The real folder has to be emptied and removed first, to free its path for the link.
    QFile::remove(second.attachment->file);
    ASSERT_TRUE(QDir().rmdir(second.attachment->directory));
    ASSERT_TRUE(QFile::link(elsewhere.path(), second.attachment->directory));
    second.attachment->remove();
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(QFileInfo(second.attachment->directory).isSymLink());

    // A normal removal leaves nothing.
    FeedbackAttachmentCreated third = FeedbackAttachment::create(report, temp.path());
    ASSERT_TRUE(third.attachment);
    EXPECT_EQ(modeOf(third.attachment->directory), 0700);
    EXPECT_EQ(modeOf(third.attachment->file), 0600);
    third.attachment->remove();
    EXPECT_FALSE(QFileInfo::exists(third.attachment->directory));
}

TEST(FeedbackAttachmentTest, TheLaunchSweepTakesOnlyOurOwnAbandonedFolders)
{
    // What 100 killed compositions left: folders of ours older than an
    // attachment lives go; a recent one, a folder holding someone else's
    // file, another name and a link in our name's form stay as they are.
    QTemporaryDir temp;
    const FeedbackDiagnosticReport report{QStringLiteral("text\n"), 0};
    // Sets both the access and the modification time back by the given hours, on a link itself
    // rather than its target; false when that fails.
    auto age = [](const QString& path, int hours) {
        const struct timespec times[2] = {{std::time(nullptr) - hours * 3600, 0},
                                          {std::time(nullptr) - hours * 3600, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    auto made = [&](int hours) {
        const FeedbackAttachment attachment = *FeedbackAttachment::create(report, temp.path()).attachment;
        // Both the file and its folder are aged, so neither looks recent.
        EXPECT_TRUE(age(attachment.file, hours) && age(attachment.directory, hours));
        return attachment;
    };
    const FeedbackAttachment old = made(2);
    const FeedbackAttachment recent = made(0);
    const FeedbackAttachment shared = made(2);
    const QString someoneElses = QDir(shared.directory).filePath(QStringLiteral("notes.txt"));
    QFile(someoneElses).open(QIODevice::WriteOnly);
    // Adding a file renews the folder's modification time, so the folder is aged again; otherwise
    // it could be spared for being recent and not for what it holds.
    ASSERT_TRUE(age(someoneElses, 2) && age(shared.directory, 2));
    // Starts like our folders but has no UUID after the prefix.
    const QString otherName = temp.filePath(QStringLiteral("PierLane-Feedback-mine"));
    ASSERT_TRUE(QDir().mkdir(otherName) && age(otherName, 2));
    QTemporaryDir elsewhere;
    const QString precious = QDir(elsewhere.path()).filePath(FeedbackAttachment::fileName);
    QFile(precious).open(QIODevice::WriteOnly);
    ASSERT_TRUE(age(precious, 2) && age(elsewhere.path(), 2));
    const QString link =
        temp.filePath(QStringLiteral("PierLane-Feedback-0B6A4C0E-6F4D-4F59-9C7B-1D2E3F405162"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    // Folders aged by two hours are 120 minutes old and past the limit of 31, the recent one is
    // not. The count of 1 is the folder `old` alone.
    EXPECT_EQ(FeedbackAttachment::sweepAbandoned(temp.path(), std::chrono::minutes(31)), 1);
    EXPECT_FALSE(QFileInfo::exists(old.directory));
    EXPECT_TRUE(QFile::exists(recent.file));
    EXPECT_TRUE(QFile::exists(someoneElses));
    EXPECT_TRUE(QFileInfo::exists(otherName));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(precious));
}

TEST(FeedbackAttachmentTest, AFolderThatCannotBeMadeIsAnError)
{
    QTemporaryDir temp;
    // The parent folder does not exist and is not made on the way: the result carries an error
    // text in place of an attachment.
    const FeedbackAttachmentCreated created =
        FeedbackAttachment::create({QStringLiteral("x"), 0}, temp.filePath(QStringLiteral("missing/parent")));
    EXPECT_FALSE(created.attachment);
    EXPECT_FALSE(created.error.isEmpty());
}

TEST_F(FeedbackDeliveryTest, ExportWritesThroughTheSavePanelAndReportsTheOutcome)
{
    make(options());
    QTemporaryDir target;
    // A plain file standing where the second case's path needs a folder, so opening that path
    // fails whatever rights the test runs with.
    QFile blocker(target.filePath(QStringLiteral("not-a-folder")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    struct Case {
        const char* name;
        std::optional<QString> path;
        QStringList sentences;
    };
    const QString good = target.filePath(QStringLiteral("PierLane-feedback.txt"));
    const std::vector<Case> cases{
        {"saved", good, {QStringLiteral("Export saved.")}},
        {"writing refused", target.filePath(QStringLiteral("not-a-folder/PierLane-feedback.txt")),
         {QStringLiteral("Export could not be saved. Try another location.")}},
        {"cancelled", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sentences.clear();
        delivery->exportFile(QStringLiteral("To: x\n\u00e9"), QStringLiteral("PierLane-feedback.txt"));
        EXPECT_TRUE(delivery->exportPanelOpen());
        EXPECT_EQ(panel.titles.last(), QStringLiteral("Export feedback"));
        EXPECT_EQ(panel.names.last(), QStringLiteral("PierLane-feedback.txt"));
        // A second export while the panel is open does nothing.
        const int begun = panel.titles.size();
        delivery->exportFile(QStringLiteral("other"), QStringLiteral("other.txt"));
        EXPECT_EQ(panel.titles.size(), begun);
        panel.answer(c.path);
        EXPECT_FALSE(delivery->exportPanelOpen());
        // With no sentence to wait for, some time is given in which a wrong one could arrive.
        if (c.sentences.isEmpty())
            spinFor(100);
        else
            ASSERT_TRUE(waitUntil([&] { return !sentences.isEmpty(); }));
        EXPECT_EQ(sentences, c.sentences);
    }
    // Holds the text of the first export, which shows that the "other" text refused while the
    // panel was open was not written in its place.
    QFile saved(good);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("To: x\n\u00e9"));
}

TEST_F(FeedbackDeliveryTest, QuitClosesTheExportPanelWithoutASentence)
{
    make(options());
    delivery->exportFile(QStringLiteral("x"), QStringLiteral("PierLane-feedback.txt"));
    delivery->quit();
    // The panel is told to close exactly once, and the delivery counts it as closed without
    // waiting for an answer.
    EXPECT_EQ(panel.cancelled, 1);
    EXPECT_FALSE(delivery->exportPanelOpen());
    spinFor(50);
    EXPECT_TRUE(sentences.isEmpty());
}

} // namespace
