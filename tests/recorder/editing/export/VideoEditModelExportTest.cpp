// The editor's export of the edited copy over the in-memory backends: the
// destination panel, the refusals, the publication that replaces nothing,
// cancellation, and the reveal of the result.

#include "recorder/editing/export/ExportModelFixture.h"

#include <QCryptographicHash>

namespace pierlane::exporttest {
namespace {

// An unreadable or absent file gives an empty array rather than an error. That still fails a
// comparison with a digest taken while the file existed, since a SHA-256 digest has 32 bytes, so a
// deleted file counts as a changed one.
QByteArray digestOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// WriteOnly creates the file or empties an existing one. The result is true only when every byte
// was accepted, and the file is closed and flushed on return, so a caller may take its digest at
// once.
bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Both names are UTF-8 literals, decoded with fromUtf8 at the point of use.
struct NamingCase {
    const char* source;
    const char* proposed;
};

// The parameter comes in through WithParamInterface because ExportModelTest is already a test
// fixture; TestWithParam would bring in a second Test base.
class ExportNaming : public ExportModelTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(ExportNaming, ThePanelProposesTheSourceNameWithEditedAndAnMp4Extension)
{
    loadTake(QString::fromUtf8(GetParam().source));
    // Holding the panel keeps the choice pending, so the request and the busy flags can be read
    // before any answer arrives.
    panels().holdNext();
    model().chooseExportDestination();
    // This has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(saveRequests().size(), 1u);
    const VideoEditPanels::FileRequest request = saveRequests().front();
    EXPECT_EQ(request.nameFieldValue, QString::fromUtf8(GetParam().proposed));
    EXPECT_EQ(request.title, QStringLiteral("Export edited copy"));
    EXPECT_EQ(request.prompt, QStringLiteral("Export MP4"));
    EXPECT_EQ(request.message, QStringLiteral("The original is never modified. Existing files get a numbered suffix."));
    EXPECT_EQ(request.mimeTypes, QStringList{QStringLiteral("video/mp4")});
    EXPECT_TRUE(request.canCreateDirectories);
    // Existing files get a numbered suffix: the panel is not to ask about
    // replacing one.
    EXPECT_TRUE(request.neverReplaces);
    EXPECT_TRUE(model().choosingDestination());
    // An open panel already counts as busy work, before any export has begun.
    EXPECT_TRUE(model().isBusy());
}

// Only the last extension is replaced, so a.b.mov keeps its inner dot and becomes a.b-edited.mp4.
// A source that is already an MP4 still gets the suffix, so the proposal never equals the source
// name in these cases.
INSTANTIATE_TEST_SUITE_P(Names, ExportNaming,
                         ::testing::Values(NamingCase{"demo.mov", "demo-edited.mp4"},
                                           NamingCase{"interview.mov", "interview-edited.mp4"},
                                           NamingCase{"a.b.mov", "a.b-edited.mp4"},
                                           NamingCase{"Take 3.mp4", "Take 3-edited.mp4"}));

TEST_F(ExportModelTest, ConfirmingThePanelExportsToTheChosenFile)
{
    loadTake();
    const QUrl chosen = QUrl::fromLocalFile(path(QStringLiteral("Chosen.mp4")));
    // The answer has to be queued before the panel is asked for.
    panels().answerNextSave(chosen);
    model().chooseExportDestination();
    // The wait is for a result, not for the end of the export: exporting() may still be false
    // while the panel's answer is on its way.
    ASSERT_TRUE(waitFor([&] { return model().exportedURL().has_value(); }, 10000));
    EXPECT_EQ(*model().exportedURL(), chosen);
    EXPECT_FALSE(model().exporting());
    EXPECT_FALSE(model().choosingDestination());
    EXPECT_FALSE(model().error().has_value());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Chosen.mp4"), QStringLiteral("demo.mov")}));
}

TEST_F(ExportModelTest, CancellingThePanelEndsTheChoiceAndStartsNothing)
{
    loadTake();
    // With no answer queued and no hold, the panel ends as cancelled. That happens later and not
    // inside the call, which is why choosingDestination() is still true on the next line.
    model().chooseExportDestination();
    EXPECT_TRUE(model().choosingDestination());
    ASSERT_TRUE(waitFor([&] { return !model().choosingDestination(); }));
    // An export started late by the ended choice would show up in this interval; checking at once
    // could miss it.
    spin(50);
    EXPECT_FALSE(model().exporting());
    EXPECT_FALSE(model().exportedURL().has_value());
    EXPECT_TRUE(m_encoder.records().empty());
}

TEST_F(ExportModelTest, TheEditorsCancelClosesAnOpenPanelAndStartsNothing)
{
    loadTake();
    panels().holdNext();
    model().chooseExportDestination();
    // Without a panel that is still open, the cancel below would have nothing to close and the
    // count would prove nothing.
    ASSERT_TRUE(panels().isHolding());
    model().cancelCurrentWork();
    EXPECT_EQ(panels().cancelCount(), 1);
    ASSERT_TRUE(waitFor([&] { return !model().choosingDestination(); }));
    spin(50);
    EXPECT_FALSE(model().exporting());
    EXPECT_TRUE(m_encoder.records().empty());
}

TEST_F(ExportModelTest, WithoutPanelsTheChoiceEndsAsCancelled)
{
    // The service is taken away before the first use of the model in this test.
    services().panels = nullptr;
    loadTake();
    model().chooseExportDestination();
    // There is no wait here: without panels the choice is over by the time the call returns.
    EXPECT_FALSE(model().choosingDestination());
    EXPECT_FALSE(model().exporting());
}

// Every state in which neither the panel nor the export may start.
enum class Refusal { nothingLoaded, trimTooShort, loading, choosingDestination, exporting };

// Each state is prepared inside the one test body, so all of them face the same two calls and the
// same checks.
class ExportRefusal : public ExportModelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExportRefusal, NeitherThePanelNorTheExportStarts)
{
    const QUrl destination = QUrl::fromLocalFile(path(QStringLiteral("Refused.mp4")));
    // These are the panels and writers that the state itself has already opened. They stay 0
    // except where a panel or an export is part of the state, and the checks at the end ask that
    // neither number has grown.
    size_t panelsBefore = 0;
    size_t writersBefore = 0;
    switch (GetParam()) {
    case Refusal::nothingLoaded:
        // The call only makes sure that an editor exists, with no take in it.
        model();
        break;
    case Refusal::trimTooShort:
        loadTake();
        model().setTrimStart(1.0);
        // The two ends lie 0.05 seconds apart, which validTrim() rejects.
        model().setTrimEnd(1.05);
        ASSERT_FALSE(model().validTrim());
        break;
    case Refusal::loading:
        loadTake();
        // The second load is still under way when the call returns. Nothing may wait between here
        // and the refused calls, or the state could pass.
        model().load(addTake(QStringLiteral("other.mov"), Take().lasting(4)));
        ASSERT_TRUE(model().loading());
        break;
    case Refusal::choosingDestination:
        loadTake();
        panels().holdNext();
        model().chooseExportDestination();
        ASSERT_TRUE(model().choosingDestination());
        panelsBefore = 1;
        break;
    case Refusal::exporting: {
        loadTake();
        MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
        // An encoder that is never ready accepts no pictures, so the export stays running for as
        // long as the test needs it.
        held.ready = false;
        m_encoder.setBehaviour(held);
        model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("First.mp4"))));
        ASSERT_TRUE(model().exporting());
        // exporting() turns true before the writer exists. Without this wait the first export's
        // own writer could appear after the baseline was taken and look like a second one.
        ASSERT_TRUE(waitFor([&] { return m_encoder.records().size() == 1; }, 10000));
        writersBefore = 1;
        break;
    }
    }
    // True only in the exporting case, where the refused calls must leave the first export
    // running.
    const bool exportingBefore = model().exporting();
    model().chooseExportDestination();
    model().exportTo(destination);
    spin(100);
    EXPECT_EQ(saveRequests().size(), panelsBefore);
    EXPECT_EQ(m_encoder.records().size(), writersBefore);
    EXPECT_EQ(model().exporting(), exportingBefore);
    EXPECT_FALSE(QFile::exists(destination.toLocalFile()));
    // In the exporting case the held encoder would never let the export finish, so it is stopped
    // here.
    model().close();
}

// The states are listed by hand: a new Refusal value needs an entry here as well as a case in the
// switch.
INSTANTIATE_TEST_SUITE_P(States, ExportRefusal,
                         ::testing::Values(Refusal::nothingLoaded, Refusal::trimTooShort, Refusal::loading,
                                           Refusal::choosingDestination, Refusal::exporting));

TEST_F(ExportModelTest, ATakenNameStaysByteForByteAndTheExportTakesTheNextNumber)
{
    loadTake();
    const QString existing = path(QStringLiteral("clip.mp4"));
    const QString numberedOne = path(QStringLiteral("clip.1.mp4"));
    ASSERT_TRUE(writeFile(existing, QByteArrayLiteral("the user's own movie")));
    const QByteArray before = digestOf(existing);

    model().exportTo(QUrl::fromLocalFile(existing));
    // exporting() also turns false after a failure, so the error is checked before the result.
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    ASSERT_FALSE(model().error().has_value()) << model().error()->toStdString();
    EXPECT_EQ(model().exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("clip.1.mp4"))));
    EXPECT_EQ(digestOf(existing), before);

    // Both names are taken now.
    const QByteArray firstExport = digestOf(numberedOne);
    // The same destination is asked for again. clip.mp4 and clip.1.mp4 now exist, so the count has
    // to go on to clip.2.mp4 and leave both as they are.
    model().exportTo(QUrl::fromLocalFile(existing));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    EXPECT_EQ(model().exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("clip.2.mp4"))));
    EXPECT_EQ(digestOf(existing), before);
    EXPECT_EQ(digestOf(numberedOne), firstExport);
    // No staging folder stays behind.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("clip.1.mp4"), QStringLiteral("clip.2.mp4"),
                                      QStringLiteral("clip.mp4"), QStringLiteral("demo.mov")}));
}

TEST_F(ExportModelTest, TheExportRendersOnlyTheTrimmedPartOfTheTimeline)
{
    loadTake(); // 4 seconds at 30 pictures a second
    model().setTrimStart(1);
    model().setTrimEnd(3);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    ASSERT_FALSE(model().error().has_value()) << model().error()->toStdString();
    const MemoryMediaFileEncoder::Record record = m_encoder.lastRecord();
    const auto pictures = record.eventsOf(MemoryMediaFileEncoder::Event::Kind::appendVideo);
    // From 1 to 3 seconds is 2 seconds, and 2 × 30 gives 60 pictures; the whole take would give
    // 120.
    ASSERT_EQ(pictures.size(), 60u);
    EXPECT_EQ(pictures.front().width, 320);
    EXPECT_EQ(pictures.front().height, 180);
    // Output times start at zero where the trim starts. The 60th picture is therefore at 59/30,
    // about 1.967 seconds, and not at 2.967 as on the timeline.
    EXPECT_NEAR(pictures.back().time.seconds(), 59.0 / 30, 1e-6);
    EXPECT_EQ(record.eventsOf(MemoryMediaFileEncoder::Event::Kind::finishWriting).size(), 1u);
}

TEST_F(ExportModelTest, AfterASceneEditTheExportRendersTheEditedTimeline)
{
    loadTake(); // 4 seconds at 30 pictures a second
    model().setSceneSpeed(model().clips().front().id, 2);
    // The edit is finished in the background, so the new duration can be relied on only once the
    // editor is idle: 4 seconds at double speed make 2.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_DOUBLE_EQ(model().duration(), 2);
    // The trim is set to the whole edited timeline, so the picture count below depends on the
    // speed change alone.
    model().setTrimStart(0);
    model().setTrimEnd(2);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    ASSERT_FALSE(model().error().has_value()) << model().error()->toStdString();
    // Two seconds of output at the source's rate.
    EXPECT_EQ(m_encoder.lastRecord().eventsOf(MemoryMediaFileEncoder::Event::Kind::appendVideo).size(), 60u);
}

// An MP4 take counts its length in 90000ths of a second; the reopened
// timeline is built in 60000ths. A length whose ticks leave 2 by 3 lies a
// third of a timeline tick past the nearest one below it.
TEST_F(ExportModelTest, AReopenedUntrimmedProjectExportsWhateverItsLengthInTicks)
{
    struct Case {
        qint64 ticks;                // the take's length, in 90000ths of a second
        std::optional<qint64> cutAt; // a split there first, in the same units
    };
    // Ticks turn into timeline ticks by × 2/3: 93032 gives 62021.33. In the last case the scenes
    // are 45002 and 51029 ticks, or 30001.33 and 34019.33. Rounded down they add up to 64020,
    // while the whole, 64020.67, is nearest to 64021. Rounding scene by scene and rounding the
    // whole can thus differ by a tick.
    const Case cases[] = {
        {93030, std::nullopt},  // remainder 0
        {93031, std::nullopt},  // remainder 1
        {93032, std::nullopt},  // remainder 2
        {360002, std::nullopt}, // remainder 2, four seconds
        // Two scenes whose lengths each leave 2 (a third of a timeline tick
        // above the tick below), while the whole leaves 1.
        {96031, 45002},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticks << " ticks, cut at " << c.cutAt.value_or(0));
        const QString name = QStringLiteral("take%1.mov").arg(++index);
        // The stock take is registered first, then registered again under the same path with the
        // exact length in ticks. The trimEnd() check below shows that this length is the one in
        // use.
        MemoryMediaAssetReader::File file = fileOf(Take());
        file.duration = MediaTime::fromRational(c.ticks, 90000);
        const QUrl take = addTake(name, Take());
        reader().addFile(take.toLocalFile(), file);
        ASSERT_TRUE(VideoEditModelFixture::loadTake(take));
        // The comparison is exact on purpose: before saving, the trim must end at the take's own
        // length, not at a rounded one.
        ASSERT_EQ(model().trimEnd(), double(c.ticks) / 90000);
        if (c.cutAt) {
            // The split falls at the playhead, so the seek decides the scene lengths: 45002 ticks
            // are about 0.50002 seconds.
            model().seek(double(*c.cutAt) / 90000, false);
            model().splitScene();
            ASSERT_TRUE(waitUntilIdle());
            ASSERT_EQ(model().clips().size(), 2u);
        }

        const QUrl project = QUrl::fromLocalFile(path(QStringLiteral("project%1.pierlaneproject").arg(index)));
        ASSERT_TRUE(model().saveProject(project));
        // Opened again in a fresh editor, as after a relaunch.
        releaseModel();
        // Background work of the released editor has to end before the next editor opens the
        // project.
        pool().waitForDone();
        panels().answerNextOpen(project);
        model().chooseOpenProject();
        // Waiting for the project's URL comes first, because an editor that has not begun opening
        // is idle too.
        ASSERT_TRUE(waitFor([&] { return model().projectURL() == project; }));
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(model().clips().size(), c.cutAt ? 2u : 1u);
        ASSERT_FALSE(model().error().has_value()) << model().error()->toStdString();
        // The saved trim has to fit the rebuilt timeline even when the two lengths differ by a
        // fraction of a tick; an invalid trim would make exportTo() refuse.
        EXPECT_TRUE(model().validTrim());

        const QUrl destination = QUrl::fromLocalFile(path(QStringLiteral("export%1.mp4").arg(index)));
        model().exportTo(destination);
        ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
        // Comparing the text with an empty string makes a failure print the message itself.
        EXPECT_EQ(model().error().value_or(QString()).toStdString(), "");
        EXPECT_EQ(model().exportedURL(), destination);
    }
}

TEST_F(ExportModelTest, AnotherExtensionIsPublishedAsMp4)
{
    loadTake();
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Edited.mov"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    // The result names the file really written, which here differs from the URL that was passed
    // in.
    EXPECT_EQ(model().exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("Edited.mp4"))));
}

TEST_F(ExportModelTest, WhenEveryNameFailsTheExportSaysItCouldNotSaveAndLeavesNothing)
{
    loadTake();
    // A destination folder that does not exist: no staging folder can be made.
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("missing/Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    EXPECT_EQ(model().error(),
              QStringLiteral("The video could not be saved. Check available disk space and folder access."));
    EXPECT_FALSE(model().exportedURL().has_value());
    // The absent folder is not created on the way either.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, AGifFormatFailsAtOnceWithTheMp4OnlySentence)
{
    loadTake();
    RecorderExportSettings gif = model().exportSettings();
    // Only the format changes. The .mp4 name of the destination does not override it.
    gif.format = RecorderExportSettings::Format::gif;
    model().setExportSettings(gif);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    EXPECT_EQ(model().error(), QStringLiteral("GIF export limit: This milestone exports MP4 only."));
    // The refusal comes before any writer is opened.
    EXPECT_TRUE(m_encoder.records().empty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, AFailingSessionShowsItsErrorAndPublishesNothing)
{
    loadTake();
    MemoryMediaFileEncoder::Behaviour failing = m_encoder.behaviour();
    // The writer fails when it is started, after the export itself has been accepted.
    failing.startFailure = QStringLiteral("The disk is full.");
    m_encoder.setBehaviour(failing);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    ASSERT_TRUE(model().error().has_value());
    // Only the fixed beginning is checked here; the folder check below also covers the staging
    // folder.
    EXPECT_TRUE(model().error()->startsWith(QStringLiteral("Video could not be written: ")))
        << model().error()->toStdString();
    EXPECT_FALSE(model().exportedURL().has_value());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, WithoutAnEncoderTheExportSaysNoSessionCouldBeMade)
{
    services().encoder = nullptr;
    loadTake();
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    // No wait is needed, because the error is already set when exportTo() returns.
    EXPECT_EQ(model().error(), QStringLiteral("Video could not be written: An MP4 export session could not be created."));
    EXPECT_FALSE(model().exporting());
}

// How a running export is stopped.
enum class Stop { cancelButton, close };

// Both ways of stopping have to meet the same expectations, so they share one test.
class ExportStop : public ExportModelTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(ExportStop, ARunningExportLeavesNoErrorNoResultAndNothingBesideTheDestination)
{
    loadTake();
    MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
    held.ready = false;
    m_encoder.setBehaviour(held);
    const QString destination = path(QStringLiteral("Export.mp4"));
    model().exportTo(QUrl::fromLocalFile(destination));
    // Stopping is worth testing only once the writer exists, when there is something on disk to
    // clear away.
    ASSERT_TRUE(waitFor([&] { return m_encoder.records().size() == 1; }, 10000));
    // The session is writing into its staging folder beside the destination.
    ASSERT_EQ(entries().size(), 2);

    if (GetParam() == Stop::cancelButton)
        model().cancelCurrentWork();
    else
        model().close();
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    // exporting() may turn false while a worker is still clearing up, so the folder is looked at
    // only after the pool has drained.
    pool().waitForDone();
    spin(50);
    // A stop asked for by the user is not reported as a failure.
    EXPECT_FALSE(model().error().has_value());
    EXPECT_FALSE(model().exportedURL().has_value());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
    EXPECT_FALSE(QFile::exists(destination));
}

INSTANTIATE_TEST_SUITE_P(Ways, ExportStop, ::testing::Values(Stop::cancelButton, Stop::close));

TEST_F(ExportModelTest, ACancelledExportLeavesTheEditorFreeForTheNext)
{
    loadTake();
    MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
    held.ready = false;
    m_encoder.setBehaviour(held);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return m_encoder.records().size() == 1; }, 10000));
    model().cancelCurrentWork();
    // A running export refuses another one, so the next may start only after this wait.
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));

    held.ready = true;
    m_encoder.setBehaviour(held);
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    // The plain name is still free: had the cancelled export left a file there, this one would be
    // Export.1.mp4.
    EXPECT_EQ(model().exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
}

TEST_F(ExportModelTest, RevealShowsTheExportedFileAndNothingBeforeThereIsOne)
{
    loadTake();
    // There is no result yet, so the call must do nothing.
    model().revealExport();
    EXPECT_TRUE(m_reveal.revealed().isEmpty());
    model().exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    model().revealExport();
    // The list holds exactly one path, so the earlier call added nothing, even belatedly.
    EXPECT_EQ(m_reveal.revealed(), QStringList{path(QStringLiteral("Export.mp4"))});
}

} // namespace
} // namespace pierlane::exporttest
