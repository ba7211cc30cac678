// Publishing a produced PDF beside the wanted name, and the one word an
// office run comes to.
#include "tools/presentations/PresentationPDFIO.h"
#include "tools/presentations/PresentationPDFRun.h"

#include "foundation/TaskCancellation.h"
#include "platform/UtilityProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Lists hidden files too, so a leftover temporary file whose name starts with a dot is also seen.
// Sorting by name gives a fixed order that can be compared with a list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Returns nothing because ASSERT_TRUE needs a void function; a failure there leaves this helper
// but not the test that called it. The file is closed, and its bytes written out, when the local
// object goes out of scope.
void touchFile(const QString& path, const QByteArray& bytes = "taken")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Attempt 0 is the wanted path unchanged, even with a stem of 150 characters. Attempt n after that
// carries the number n + 1.
TEST(PresentationPDFIO, NumberedNamesStartAtTwoAndKeepAHundredCharactersOfTheStem)
{
    const QString longStem(150, u's');
    struct Case {
        QString destination;
        int attempt;
        std::optional<QString> expected;
    };
    // Attempt 1 gives "(2)" and attempt 999 gives "(1000)"; attempt 1000 gives nothing, which ends
    // the search for a free name. Numbered names cut the stem to 100 characters before the number
    // is added and use a lower-case extension, so "Deck.PDF" becomes "Deck (2).pdf". Only the last
    // dot splits off the extension, so "Q3.final" stays whole.
    const Case cases[] = {
        {"/out/Deck.pdf", 0, "/out/Deck.pdf"},
        {"/out/Deck.pdf", 1, "/out/Deck (2).pdf"},
        {"/out/Deck.pdf", 2, "/out/Deck (3).pdf"},
        {"/out/Deck.PDF", 1, "/out/Deck (2).pdf"},
        {"/out/Deck.pdf", 999, "/out/Deck (1000).pdf"},
        {"/out/Deck.pdf", 1000, std::nullopt},
        {"/out/" + longStem + ".pdf", 0, "/out/" + longStem + ".pdf"},
        {"/out/" + longStem + ".pdf", 1, "/out/" + QString(100, u's') + " (2).pdf"},
        {"/out/Q3.final.pdf", 1, "/out/Q3.final (2).pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.toStdString() + " #" + std::to_string(c.attempt));
        EXPECT_EQ(PresentationPDFIO::candidate(c.destination, c.attempt), c.expected);
    }
}

// The wanted name is already taken, so publishing has to move on to the next candidate and report
// the path it really used.
TEST(PresentationPDFIO, PublishNeverReplacesAndLeavesOnlyThePublishedName)
{
    QTemporaryDir folder;
    const QString wanted = folder.filePath("Deck.pdf");
    touchFile(wanted);
    TaskCancellation token;
    const auto published = PresentationPDFIO::publish("%PDF-new", QUrl::fromLocalFile(wanted), &token);
    ASSERT_TRUE(std::holds_alternative<QString>(published));
    EXPECT_EQ(std::get<QString>(published), folder.filePath("Deck (2).pdf"));
    // The exact listing also proves that no working file stays behind after a success.
    EXPECT_EQ(entries(folder.path()), (QStringList{"Deck (2).pdf", "Deck.pdf"}));
    // Reading the old file back shows that it was left alone, which the listing by name could not
    // tell.
    QFile old(wanted);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "taken");
}

// Each refusal must name its error and leave the folder as it was. The destination is made by a
// function because it depends on a temporary folder that does not exist until the row runs.
TEST(PresentationPDFIO, PublishRefusals)
{
    struct Case {
        const char* name;
        std::function<QUrl(const QString& folder)> destination;
        bool cancelled;
        PresentationPDFError expected;
    };
    const Case cases[] = {
        {"not a PDF name", [](const QString& f) { return QUrl::fromLocalFile(f + "/Deck.png"); }, false,
         PresentationPDFError::destination},
        {"a folder", [](const QString& f) { return QUrl::fromLocalFile(f + "/Deck.pdf/"); }, false,
         PresentationPDFError::destination},
        {"a remote file", [](const QString&) { return QUrl("https://example.com/Deck.pdf"); }, false,
         PresentationPDFError::destination},
        {"a missing folder", [](const QString& f) { return QUrl::fromLocalFile(f + "/missing/Deck.pdf"); }, false,
         PresentationPDFError::destination},
        {"every name up to 1000 taken",
         [](const QString& f) {
             // The plain name and the numbers 2 to 1000 make 1000 files, exactly the candidates of
             // attempts 0 to 999, so the search runs out.
             touchFile(f + "/Deck.pdf");
             for (int n = 2; n <= 1000; ++n)
                 touchFile(f + QStringLiteral("/Deck (%1).pdf").arg(n));
             return QUrl::fromLocalFile(f + "/Deck.pdf");
         },
         false, PresentationPDFError::destination},
        {"a cancelled token", [](const QString& f) { return QUrl::fromLocalFile(f + "/Deck.pdf"); }, true,
         PresentationPDFError::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // This may create files, so it has to run before the listing below is taken; otherwise the
        // 1000 taken names would look like leftovers of publishing.
        const QUrl destination = c.destination(folder.path());
        const QStringList before = entries(folder.path());
        TaskCancellation token;
        // The token is cancelled before publishing starts, so an otherwise valid destination must
        // still be refused.
        if (c.cancelled)
            token.cancel();
        const auto published = PresentationPDFIO::publish("%PDF-new", destination, &token);
        ASSERT_TRUE(std::holds_alternative<PresentationPDFError>(published));
        EXPECT_EQ(std::get<PresentationPDFError>(published), c.expected);
        EXPECT_EQ(entries(folder.path()), before) << "no private file left";
    }
}

// Checks both halves of the path from process result to error: the result and the presence of a
// PDF become a word, and that word becomes an error or nothing.
TEST(PresentationPDFRun, TheRunComesToOneWord)
{
    // Status defaults to 0, so rows that did not exit normally carry a status that looks like
    // success. The outcome has to be considered as well as the status.
    const auto run = [](UtilityProcessOutcome outcome, int status = 0) {
        UtilityProcessResult result;
        result.outcome = outcome;
        result.status = status;
        return result;
    };
    struct Case {
        const char* name;
        UtilityProcessResult result;
        bool pdfWritten;
        QString word;
        std::optional<PresentationPDFError> error;
    };
    // Success takes a normal exit, status 0 and a written PDF together; a PDF left by a run with
    // status 1 does not count. A run killed by a signal arrives as exited with status 137 and
    // fails like any other nonzero status. Timeout and cancellation keep words of their own so
    // that the user gets the matching sentence, while the remaining outcomes share FAILED.
    const Case cases[] = {
        {"exit 0 with a PDF", run(UtilityProcessOutcome::exited), true, "OK", std::nullopt},
        {"exit 0 without a PDF", run(UtilityProcessOutcome::exited), false, "FAILED",
         PresentationPDFError::exportFailed},
        {"exit 1 with a PDF", run(UtilityProcessOutcome::exited, 1), true, "FAILED", PresentationPDFError::exportFailed},
        {"killed by a signal", run(UtilityProcessOutcome::exited, 137), true, "FAILED",
         PresentationPDFError::exportFailed},
        {"past the deadline", run(UtilityProcessOutcome::timedOut), true, "TIMEOUT", PresentationPDFError::timedOut},
        {"cancelled", run(UtilityProcessOutcome::cancelled), false, "CANCELLED", PresentationPDFError::cancelled},
        {"not started", run(UtilityProcessOutcome::launchFailed), false, "FAILED", PresentationPDFError::exportFailed},
        {"too much output", run(UtilityProcessOutcome::outputLimit), true, "FAILED",
         PresentationPDFError::exportFailed},
        {"unreadable output", run(UtilityProcessOutcome::readFailed), true, "FAILED",
         PresentationPDFError::exportFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The word is checked by itself first, then the computed word is passed on, so a row fails
        // at the half that is wrong.
        const QString word = PresentationPDFRun::resultWord(c.result, c.pdfWritten);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(PresentationPDFRun::check(word), c.error);
    }
    // The words are compared exactly.
    EXPECT_EQ(PresentationPDFRun::check("ok"), PresentationPDFError::exportFailed);
    // Nothing is trimmed: a single leading space turns a success into a failed export.
    EXPECT_EQ(PresentationPDFRun::check(" OK"), PresentationPDFError::exportFailed);
    EXPECT_EQ(PresentationPDFRun::check(""), PresentationPDFError::exportFailed);
}
