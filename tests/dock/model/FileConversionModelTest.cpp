// The converter's model over the real conversion service and Qt's image
// codecs, with file panels answered from memory and every file in a fresh
// temporary folder.

#include "dock/model/FileConversionModel.h"
#include "dock/model/ScriptedConversionPanels.h"
#include "dock/model/conversion/ConversionTestImages.h"
#include "dock/model/conversion/FileConversionService.h"
#include "dock/model/conversion/ImageCodecs.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The default size of 40 by 30 is what the tests look for again in the converted copies.
QByteArray png(QSize size = QSize(40, 30))
{
    return conversiontest::encoded(conversiontest::halfTransparent(size), "PNG");
}

// Members are built in the order they are declared, whatever the initializer list says. The codecs
// and the page renderer must therefore stand before the service that takes them, and the service,
// panels and reveal before the model. Destruction runs the other way, so the model goes first.
class ConversionModel : public ::testing::Test {
protected:
    ConversionModel()
        : m_service(m_codecs, m_pages)
        , m_model(FileConversionModel::Services{&m_service, &m_codecs, &m_panels, &m_reveal})
    {
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // `NewOnly` makes the open fail when the name is taken, so a test cannot overwrite one of its
    // own files unnoticed.
    QUrl put(const QString& name, const QByteArray& data)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write(data);
        return url(name);
    }
    // Files only, sorted by name. Tests compare this list or its length to show that nothing
    // unexpected was written.
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::Files, QDir::Name); }
    // Runs until the model is idle and gives up after 20 seconds with false, so callers have to
    // assert the result.
    bool waitIdle() { return waitUntil([this] { return !m_model.isBusy(); }, 20000); }

    QTemporaryDir m_folder;
    ImageCodecs m_codecs;
    MemoryPdfPageRenderer m_pages;
    FileConversionService m_service;
    ScriptedConversionPanels m_panels;
    MemoryFileReveal m_reveal;
    FileConversionModel m_model;
};

TEST_F(ConversionModel, StartsIdleWithTheInvitation)
{
    EXPECT_FALSE(m_model.source());
    EXPECT_EQ(m_model.format(), FileConversionFormat::png);
    EXPECT_FALSE(m_model.output());
    EXPECT_EQ(m_model.message(), QStringLiteral("Choose or drop one image or single-page PDF."));
    EXPECT_FALSE(m_model.stage());
    EXPECT_FALSE(m_model.isBusy());
    EXPECT_FALSE(m_model.isCancelling());
    EXPECT_FALSE(m_model.error());
    // Qt writes PNG, JPEG and BMP everywhere; PDF is always written.
    const QList<FileConversionFormat> writable = m_model.destinations();
    for (FileConversionFormat format : {FileConversionFormat::png, FileConversionFormat::jpeg,
                                        FileConversionFormat::bmp, FileConversionFormat::pdf})
        EXPECT_TRUE(writable.contains(format)) << rawValue(format).toStdString();
    // The order is part of the contract: PDF stands at the end of the list of destinations.
    EXPECT_EQ(writable.last(), FileConversionFormat::pdf);
    EXPECT_TRUE(m_model.sources().contains(FileConversionFormat::pdf));
}

// `accept` and `acceptDrop` apply the same rule and differ only in the wording of the error. The
// test creates neither local file, so taking a source is judged by the URL alone; the contents
// matter when converting.
TEST_F(ConversionModel, OnlyOneLocalFileIsTakenAsTheSource)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool drop;
        bool taken;
        QString error;
    };
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"));
    const QUrl remote(QStringLiteral("https://example.com/a.png"));
    const QString chooseOne = QStringLiteral("Choose one local image or single-page PDF at a time.");
    const QString dropOne = QStringLiteral("Drop one local image or single-page PDF at a time.");
    const std::vector<Case> cases = {
        {"one file", {local}, false, true, {}},
        {"two files", {local, other}, false, false, chooseOne},
        {"a web address", {remote}, false, false, chooseOne},
        {"nothing", {}, false, false, chooseOne},
        {"one dropped file", {local}, true, true, {}},
        {"two dropped files", {local, other}, true, false, dropOne},
        {"a dropped web address", {remote}, true, false, dropOne},
    };
    for (const Case& c : cases) {
        // A new model for each case, so that neither a source nor an error is carried over from
        // the one before.
        FileConversionModel model(FileConversionModel::Services{&m_service, &m_codecs, &m_panels, &m_reveal});
        const bool taken = c.drop ? model.acceptDrop(c.urls) : model.accept(c.urls);
        EXPECT_EQ(taken, c.taken) << c.name;
        // No error becomes an empty string here, which equals the empty `error` of the cases that
        // are taken.
        EXPECT_EQ(model.error().value_or(QString()), c.error) << c.name;
        EXPECT_EQ(model.source(), c.taken ? std::optional<QUrl>(local) : std::nullopt) << c.name;
        // A refusal leaves the status line at the invitation; the reason appears in `error` alone.
        EXPECT_EQ(model.message(), c.taken ? QStringLiteral("Ready to create a converted copy.")
                                           : QStringLiteral("Choose or drop one image or single-page PDF."))
            << c.name;
        EXPECT_FALSE(model.isBusy()) << c.name;
    }
}

TEST_F(ConversionModel, EachStageShowsItsTextAndTheCopyIsSavedBesideTheSource)
{
    put(QStringLiteral("photo.png"), png());
    ASSERT_TRUE(m_model.accept({url(QStringLiteral("photo.png"))}));
    m_model.setFormat(FileConversionFormat::jpeg);
    QStringList messages;
    // Connected after the source and the format are set, so the list holds the messages of the
    // conversion and none from the preparation.
    QObject::connect(&m_model, &FileConversionModel::messageChanged, [&] { messages.append(m_model.message()); });
    m_model.convert(FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())));
    EXPECT_TRUE(m_model.isConverting());
    // The first stage is set by `convert` itself, before the event loop has run again.
    EXPECT_EQ(m_model.stage(), FileConversionStage::reading);
    ASSERT_TRUE(waitIdle());
    // The whole list is compared, so a stage that is skipped, repeated or out of order fails the
    // test.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Reading source"), QStringLiteral("Rendering image"),
                                     QStringLiteral("Encoding copy"), QStringLiteral("Saving copy"),
                                     QStringLiteral("Converted copy saved.")}));
    // The name is built from the source's: `photo.png` converted to JPEG becomes
    // `photo-converted.jpg`.
    EXPECT_EQ(m_model.output(), url(QStringLiteral("photo-converted.jpg")));
    EXPECT_FALSE(m_model.stage());
    EXPECT_FALSE(m_model.error());
    EXPECT_EQ(QImage(path(QStringLiteral("photo-converted.jpg"))).size(), QSize(40, 30));
    // The source stays for another copy; revealing selects the copy.
    EXPECT_EQ(m_model.source(), url(QStringLiteral("photo.png")));
    m_model.reveal();
    EXPECT_EQ(m_reveal.revealed(), QStringList{path(QStringLiteral("photo-converted.jpg"))});
}

// Covers the whole way through the save panel: the request the model makes, the answer that starts
// the conversion, and the rule that a file already there is kept even when the user picks its very
// name.
TEST_F(ConversionModel, TheSavePanelProposesANameAndAChosenTakenNameIsNeverReplaced)
{
    const QByteArray original("not to be replaced");
    put(QStringLiteral("photo.png"), png());
    put(QStringLiteral("mine.bmp"), original);
    ASSERT_TRUE(m_model.accept({url(QStringLiteral("photo.png"))}));
    m_model.setFormat(FileConversionFormat::bmp);
    m_model.chooseDestination();
    ASSERT_EQ(m_panels.saveRequests.size(), 1);
    // This refers into the panel's own list, so it is valid only while that list is left alone.
    // The checks on it end before the panel is answered.
    const FileConversionSavePanelRequest& request = m_panels.saveRequests.first();
    EXPECT_EQ(request.title, QStringLiteral("Save converted copy"));
    EXPECT_EQ(request.prompt, QStringLiteral("Convert"));
    EXPECT_EQ(request.proposedName, QStringLiteral("photo-converted.bmp"));
    EXPECT_EQ(request.mimeType, QStringLiteral("image/bmp"));
    // The panel opens in the folder of the source.
    EXPECT_EQ(request.directory, QUrl::fromLocalFile(m_folder.path()));
    EXPECT_EQ(request.message, QStringLiteral("Existing files are preserved; a numbered name is used if needed."));
    EXPECT_TRUE(m_model.isChoosingDestination());
    EXPECT_EQ(m_model.message(), QStringLiteral("Choosing where to save…"));

    // Answering goes straight on to the conversion; no separate call to `convert` is needed.
    m_panels.answer(url(QStringLiteral("mine.bmp")));
    EXPECT_FALSE(m_model.isChoosingDestination());
    EXPECT_TRUE(m_model.isConverting());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(m_model.output());
    // The chosen name is taken, so the copy must land under a different one.
    EXPECT_NE(*m_model.output(), url(QStringLiteral("mine.bmp")));
    EXPECT_TRUE(QImage(m_model.output()->toLocalFile()).size() == QSize(40, 30));
    QFile kept(path(QStringLiteral("mine.bmp")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing the bytes catches a file that was overwritten and kept its name.
    EXPECT_EQ(kept.readAll(), original);
    // `photo.png`, `mine.bmp` and the new copy; a leftover temporary file would make four.
    EXPECT_EQ(entries().size(), 3);
}

TEST_F(ConversionModel, CancellingAPanelRestoresTheStatusLineAndKeepsTheError)
{
    put(QStringLiteral("photo.png"), png());
    // An empty list is refused and so leaves an error, which the cancelled panel below must not
    // wipe out.
    m_model.accept({});
    ASSERT_TRUE(m_model.error());
    m_model.chooseSource();
    EXPECT_TRUE(m_model.isLoading());
    EXPECT_EQ(m_model.message(), QStringLiteral("Choosing source…"));
    ASSERT_EQ(m_panels.openRequests.size(), 1);
    EXPECT_TRUE(m_panels.openRequests.first().mimeTypes.contains(QStringLiteral("application/pdf")));
    EXPECT_TRUE(m_panels.openRequests.first().mimeTypes.contains(QStringLiteral("image/png")));
    // `cancel` also ends a wait for a panel, not just a running conversion. The status line falls
    // back to the text for a model without a source.
    m_model.cancel();
    EXPECT_FALSE(m_model.isLoading());
    EXPECT_EQ(m_model.message(), QStringLiteral("Choose or drop one image or single-page PDF."));
    EXPECT_EQ(m_model.error(), QStringLiteral("Choose one local image or single-page PDF at a time."));

    // The chooser can be opened again after a cancel, and a file picked this time clears the old
    // error.
    m_model.chooseSource();
    m_panels.answer(url(QStringLiteral("photo.png")));
    EXPECT_EQ(m_model.source(), url(QStringLiteral("photo.png")));
    EXPECT_FALSE(m_model.error());
    m_model.chooseDestination();
    // An empty answer stands for a dismissed panel. A source is set by now, so the line returns to
    // the ready text and not to the invitation.
    m_panels.answer(std::nullopt);
    EXPECT_FALSE(m_model.isBusy());
    EXPECT_EQ(m_model.message(), QStringLiteral("Ready to create a converted copy."));
    // Opening and dismissing the save panel must not create a file.
    EXPECT_TRUE(entries() == QStringList{QStringLiteral("photo.png")});
}

// The service finds these faults while converting, not when the source is accepted. The model
// passes its sentence on in `error` and shows a general line as the message.
TEST_F(ConversionModel, FailuresShowTheirSentenceUnchanged)
{
    struct Case {
        const char* name;
        QByteArray contents;
        QString error;
    };
    // The first sentence goes on with the inputs this machine can read, so the check compares the
    // beginning only. A PNG signature takes 8 bytes and its header chunk 25; keeping 40 bytes
    // leaves a recognizable PNG that breaks off 7 bytes into the next chunk.
    const std::vector<Case> cases = {
        {"a text file", "plain words, no picture",
         QStringLiteral("Choose one still image or a single-page PDF. Available inputs: ")},
        {"a cut-off PNG", png().left(40), QStringLiteral("The image is incomplete, damaged or unreadable.")},
    };
    for (const Case& c : cases) {
        // The case name becomes the file name, `a text file` turning into `a_text_file`. With no
        // extension on it, the kind of file has to be found from the contents.
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        FileConversionModel model(FileConversionModel::Services{&m_service, &m_codecs, &m_panels, &m_reveal});
        ASSERT_TRUE(model.accept({put(name, c.contents)})) << c.name;
        model.convert(FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())));
        ASSERT_TRUE(waitUntil([&] { return !model.isBusy(); }, 20000)) << c.name;
        ASSERT_TRUE(model.error()) << c.name;
        EXPECT_TRUE(model.error()->startsWith(c.error)) << c.name << ": " << model.error()->toStdString();
        EXPECT_EQ(model.message(), QStringLiteral("Conversion failed.")) << c.name;
        EXPECT_FALSE(model.output()) << c.name;
        EXPECT_FALSE(model.stage()) << c.name;
    }
    // Just the two sources remain, so a failed conversion leaves no partial copy.
    EXPECT_EQ(entries().size(), 2);
}

// The model itself refuses the format when the destination is to be chosen, so the user is not
// asked for a place to save something that cannot be written.
TEST_F(ConversionModel, AFormatThisMachineCannotWriteIsRefusedWithoutAPanel)
{
    // No service and no codecs: only PDF is written.
    FileConversionModel model(FileConversionModel::Services{nullptr, nullptr, &m_panels, &m_reveal});
    EXPECT_EQ(model.destinations(), QList<FileConversionFormat>{FileConversionFormat::pdf});
    // Accepting a source needs neither the service nor the codecs.
    ASSERT_TRUE(model.accept({put(QStringLiteral("photo.png"), png())}));
    model.setFormat(FileConversionFormat::heic);
    model.chooseDestination();
    EXPECT_TRUE(m_panels.saveRequests.isEmpty());
    EXPECT_EQ(model.error(), QStringLiteral("This computer does not provide the selected encoder."));
    EXPECT_FALSE(model.isBusy());
}

// The blocking request occupies the worker inside its reading stage, which makes the timing
// certain: the model's conversion is queued but cannot finish while the second requests and the
// cancel are tried.
TEST_F(ConversionModel, OneConversionAtATimeAndCancellingLeavesNoFile)
{
    put(QStringLiteral("photo.png"), png());
    // Hold the service's one worker so that the model's conversion waits.
    std::mutex mutex;
    // Two signals pass through this one condition variable: `started` from the worker to the test
    // and `release` back again. Both flags are guarded by the mutex.
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    FileConversionRequest blocker;
    blocker.source = url(QStringLiteral("photo.png"));
    blocker.format = FileConversionFormat::bmp;
    blocker.destination = FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path()));
    QFuture<FileConversionService::Outcome> held = m_service.convert(blocker, [&](FileConversionStage stage) {
        // Later stages pass straight through, so the worker stops exactly once.
        if (stage != FileConversionStage::reading)
            return;
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        // The predicate guards against spurious wakeups, and waiting gives the mutex up so that
        // the test can set `release`.
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(mutex);
        // Once this returns, the worker is known to sit in the callback, so what is submitted next
        // has to wait behind it. The time limit turns a worker that never starts into a failure
        // and not a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return started; }));
    }

    ASSERT_TRUE(m_model.accept({url(QStringLiteral("photo.png"))}));
    m_model.setFormat(FileConversionFormat::jpeg);
    QStringList messages;
    QObject::connect(&m_model, &FileConversionModel::messageChanged, [&] { messages.append(m_model.message()); });
    m_model.convert(FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())));
    // The model counts as converting from the moment of the request, although its job has not
    // reached the worker yet.
    ASSERT_TRUE(m_model.isConverting());
    // A second request while one runs changes nothing.
    m_model.convert(FileConversionRequest::Destination::file(url(QStringLiteral("other.jpg"))));
    // Being busy is a silent refusal: the source stays and no error is set, unlike the refusal of
    // an unsuitable URL.
    EXPECT_FALSE(m_model.accept({url(QStringLiteral("other.png"))}));
    EXPECT_FALSE(m_model.acceptDrop({url(QStringLiteral("other.png"))}));
    EXPECT_EQ(m_model.source(), url(QStringLiteral("photo.png")));
    EXPECT_FALSE(m_model.error());

    m_model.cancel();
    // Cancelling is a state of its own that lasts until the outcome comes back, which it cannot do
    // while the worker is held.
    EXPECT_TRUE(m_model.isCancelling());
    EXPECT_EQ(m_model.message(), QStringLiteral("Cancelling…"));
    {
        // The flag changes under the mutex, so the change cannot fall between the worker's check
        // of the predicate and its sleep, where the wakeup would be lost.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The callback refers to the mutex and the flags by reference, so the blocking request has to
    // be finished before these locals go out of scope.
    held.waitForFinished();
    ASSERT_TRUE(waitIdle());
    // No rendering, encoding or saving text appears: the cancelled job never got past its first
    // line.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Reading source"), QStringLiteral("Cancelling…"),
                                     QStringLiteral("Conversion cancelled.")}));
    EXPECT_FALSE(m_model.isCancelling());
    EXPECT_FALSE(m_model.error());
    EXPECT_FALSE(m_model.output());
    // The blocking request writes its BMP into the same folder, so the check names the two JPEG
    // files and does not count entries.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("photo-converted.jpg"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other.jpg"))));
}

// The model is destroyed while its conversion is on its way. The service outlives it and still
// finishes the job, so the callbacks must cope with a receiver that is gone.
TEST_F(ConversionModel, AModelReleasedMidConversionIgnoresItsLateOutcome)
{
    // A larger picture than elsewhere gives the conversion more work, which makes it less likely
    // to be over before the model is destroyed.
    put(QStringLiteral("photo.png"), png(QSize(800, 600)));
    {
        FileConversionModel model(FileConversionModel::Services{&m_service, &m_codecs, &m_panels, &m_reveal});
        ASSERT_TRUE(model.accept({url(QStringLiteral("photo.png"))}));
        model.convert(FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())));
        ASSERT_TRUE(model.isConverting());
    }
    // The released model's stage steps and result must not reach it: a
    // request queued behind it has finished once it has, and the events it
    // posted are delivered here.
    FileConversionRequest after;
    after.source = url(QStringLiteral("photo.png"));
    after.destination = FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path()));
    after.format = FileConversionFormat::bmp;
    QFuture<FileConversionService::Outcome> next = m_service.convert(after);
    next.waitForFinished();
    // Lets the event loop deliver whatever was posted for the destroyed model; a callback that
    // still used it would run here.
    spinFor(50);
    // The later request succeeds, so releasing a model midway leaves the service usable.
    EXPECT_TRUE(std::holds_alternative<FileConversionResult>(next.result()));
}

} // namespace
