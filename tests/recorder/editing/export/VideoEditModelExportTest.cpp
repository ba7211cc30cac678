// The editor's export of the edited copy over the in-memory backends: the
// destination panel, the refusals, the publication that replaces nothing,
// cancellation, and the reveal of the result.

#include "recorder/editing/export/ExportModelFixture.h"

#include <QCryptographicHash>

namespace pierlane::exporttest {
namespace {

QByteArray digestOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct NamingCase {
    const char* source;
    const char* proposed;
};

class ExportNaming : public ExportModelTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(ExportNaming, ThePanelProposesTheSourceNameWithEditedAndAnMp4Extension)
{
    loadTake(QString::fromUtf8(GetParam().source));
    m_panels.holds = true;
    m_model->chooseExportDestination();
    ASSERT_EQ(m_panels.saveRequests.size(), 1u);
    const VideoEditPanels::FileRequest& request = m_panels.saveRequests.front();
    EXPECT_EQ(request.nameFieldValue, QString::fromUtf8(GetParam().proposed));
    EXPECT_EQ(request.title, QStringLiteral("Export edited copy"));
    EXPECT_EQ(request.prompt, QStringLiteral("Export MP4"));
    EXPECT_EQ(request.message, QStringLiteral("The original is never modified. Existing files get a numbered suffix."));
    EXPECT_EQ(request.mimeTypes, QStringList{QStringLiteral("video/mp4")});
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_TRUE(m_model->choosingDestination());
    EXPECT_TRUE(m_model->isBusy());
}

INSTANTIATE_TEST_SUITE_P(Names, ExportNaming,
                         ::testing::Values(NamingCase{"demo.mov", "demo-edited.mp4"},
                                           NamingCase{"interview.mov", "interview-edited.mp4"},
                                           NamingCase{"a.b.mov", "a.b-edited.mp4"},
                                           NamingCase{"Take 3.mp4", "Take 3-edited.mp4"}));

TEST_F(ExportModelTest, ConfirmingThePanelExportsToTheChosenFile)
{
    loadTake();
    const QUrl chosen = QUrl::fromLocalFile(path(QStringLiteral("Chosen.mp4")));
    m_panels.answer = chosen;
    m_model->chooseExportDestination();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_model->exportedURL().has_value(); }, 10000));
    EXPECT_EQ(*m_model->exportedURL(), chosen);
    EXPECT_FALSE(m_model->exporting());
    EXPECT_FALSE(m_model->choosingDestination());
    EXPECT_FALSE(m_model->error().has_value());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Chosen.mp4"), QStringLiteral("demo.mov")}));
}

TEST_F(ExportModelTest, CancellingThePanelEndsTheChoiceAndStartsNothing)
{
    loadTake();
    m_panels.answer = std::nullopt;
    m_model->chooseExportDestination();
    EXPECT_TRUE(m_model->choosingDestination());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->choosingDestination(); }));
    testsupport::spinFor(50);
    EXPECT_FALSE(m_model->exporting());
    EXPECT_FALSE(m_model->exportedURL().has_value());
    EXPECT_TRUE(m_encoder.records().empty());
}

TEST_F(ExportModelTest, WithoutPanelsTheChoiceEndsAsCancelled)
{
    loadTake();
    VideoEditModel::Services s = services();
    s.panels = nullptr;
    VideoEditModel bare(s);
    bare.load(m_model->source().value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bare.loading() && bare.duration() > 0; }, 10000));
    bare.chooseExportDestination();
    EXPECT_FALSE(bare.choosingDestination());
    EXPECT_FALSE(bare.exporting());
}

// Every state in which neither the panel nor the export may start.
enum class Refusal { nothingLoaded, trimTooShort, choosingDestination, exporting };

class ExportRefusal : public ExportModelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExportRefusal, NeitherThePanelNorTheExportStarts)
{
    const QUrl destination = QUrl::fromLocalFile(path(QStringLiteral("Refused.mp4")));
    size_t panelsBefore = 0;
    size_t writersBefore = 0;
    switch (GetParam()) {
    case Refusal::nothingLoaded:
        makeModel();
        break;
    case Refusal::trimTooShort:
        loadTake();
        m_model->setTrimStart(1.0);
        m_model->setTrimEnd(1.05);
        ASSERT_FALSE(m_model->validTrim());
        break;
    case Refusal::choosingDestination:
        loadTake();
        m_panels.holds = true;
        m_model->chooseExportDestination();
        ASSERT_TRUE(m_model->choosingDestination());
        panelsBefore = 1;
        break;
    case Refusal::exporting: {
        loadTake();
        MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
        held.ready = false;
        m_encoder.setBehaviour(held);
        m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("First.mp4"))));
        ASSERT_TRUE(m_model->exporting());
        ASSERT_TRUE(testsupport::waitUntil([&] { return m_encoder.records().size() == 1; }, 10000));
        writersBefore = 1;
        break;
    }
    }
    const bool exportingBefore = m_model->exporting();
    m_model->chooseExportDestination();
    m_model->exportTo(destination);
    testsupport::spinFor(100);
    EXPECT_EQ(m_panels.saveRequests.size(), panelsBefore);
    EXPECT_EQ(m_encoder.records().size(), writersBefore);
    EXPECT_EQ(m_model->exporting(), exportingBefore);
    EXPECT_FALSE(QFile::exists(destination.toLocalFile()));
    m_model->close();
}

INSTANTIATE_TEST_SUITE_P(States, ExportRefusal,
                         ::testing::Values(Refusal::nothingLoaded, Refusal::trimTooShort,
                                           Refusal::choosingDestination, Refusal::exporting));

TEST_F(ExportModelTest, ATakenNameStaysByteForByteAndTheExportTakesTheNextNumber)
{
    loadTake();
    const QString existing = path(QStringLiteral("clip.mp4"));
    const QString numberedOne = path(QStringLiteral("clip.1.mp4"));
    ASSERT_TRUE(writeFile(existing, QByteArrayLiteral("the user's own movie")));
    const QByteArray before = digestOf(existing);

    m_model->exportTo(QUrl::fromLocalFile(existing));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    ASSERT_FALSE(m_model->error().has_value()) << m_model->error()->toStdString();
    EXPECT_EQ(m_model->exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("clip.1.mp4"))));
    EXPECT_EQ(digestOf(existing), before);

    // Both names are taken now.
    const QByteArray firstExport = digestOf(numberedOne);
    m_model->exportTo(QUrl::fromLocalFile(existing));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    EXPECT_EQ(m_model->exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("clip.2.mp4"))));
    EXPECT_EQ(digestOf(existing), before);
    EXPECT_EQ(digestOf(numberedOne), firstExport);
    // No staging folder stays behind.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("clip.1.mp4"), QStringLiteral("clip.2.mp4"),
                                      QStringLiteral("clip.mp4"), QStringLiteral("demo.mov")}));
}

TEST_F(ExportModelTest, AnotherExtensionIsPublishedAsMp4)
{
    loadTake();
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Edited.mov"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    EXPECT_EQ(m_model->exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("Edited.mp4"))));
}

TEST_F(ExportModelTest, WhenEveryNameFailsTheExportSaysItCouldNotSaveAndLeavesNothing)
{
    loadTake();
    // A destination folder that does not exist: no staging folder can be made.
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("missing/Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    EXPECT_EQ(m_model->error(),
              QStringLiteral("The video could not be saved. Check available disk space and folder access."));
    EXPECT_FALSE(m_model->exportedURL().has_value());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, AGifFormatFailsAtOnceWithTheMp4OnlySentence)
{
    loadTake();
    RecorderExportSettings gif = m_model->exportSettings();
    gif.format = RecorderExportSettings::Format::gif;
    m_model->setExportSettings(gif);
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    EXPECT_EQ(m_model->error(), QStringLiteral("GIF export limit: This milestone exports MP4 only."));
    EXPECT_TRUE(m_encoder.records().empty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, AFailingSessionShowsItsErrorAndPublishesNothing)
{
    loadTake();
    MemoryMediaFileEncoder::Behaviour failing = m_encoder.behaviour();
    failing.startFailure = QStringLiteral("The disk is full.");
    m_encoder.setBehaviour(failing);
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    ASSERT_TRUE(m_model->error().has_value());
    EXPECT_TRUE(m_model->error()->startsWith(QStringLiteral("Video could not be written: ")))
        << m_model->error()->toStdString();
    EXPECT_FALSE(m_model->exportedURL().has_value());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("demo.mov")});
}

TEST_F(ExportModelTest, WithoutAnEncoderTheExportSaysNoSessionCouldBeMade)
{
    loadTake();
    VideoEditModel::Services s = services();
    s.encoder = nullptr;
    VideoEditModel bare(s);
    bare.load(m_model->source().value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bare.loading() && bare.duration() > 0; }, 10000));
    bare.exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    EXPECT_EQ(bare.error(), QStringLiteral("Video could not be written: An MP4 export session could not be created."));
    EXPECT_FALSE(bare.exporting());
}

// How a running export is stopped.
enum class Stop { cancelButton, close };

class ExportStop : public ExportModelTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(ExportStop, ARunningExportLeavesNoErrorNoResultAndNothingBesideTheDestination)
{
    loadTake();
    MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
    held.ready = false;
    m_encoder.setBehaviour(held);
    const QString destination = path(QStringLiteral("Export.mp4"));
    m_model->exportTo(QUrl::fromLocalFile(destination));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_encoder.records().size() == 1; }, 10000));
    // The session is writing into its staging folder beside the destination.
    ASSERT_EQ(entries().size(), 2);

    if (GetParam() == Stop::cancelButton)
        m_model->cancelCurrentWork();
    else
        m_model->close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    m_pool.waitForDone();
    testsupport::spinFor(50);
    EXPECT_FALSE(m_model->error().has_value());
    EXPECT_FALSE(m_model->exportedURL().has_value());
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
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_encoder.records().size() == 1; }, 10000));
    m_model->cancelCurrentWork();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));

    held.ready = true;
    m_encoder.setBehaviour(held);
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    EXPECT_EQ(m_model->exportedURL(), QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
}

TEST_F(ExportModelTest, RevealShowsTheExportedFileAndNothingBeforeThereIsOne)
{
    loadTake();
    m_model->revealExport();
    EXPECT_TRUE(m_reveal.revealed().isEmpty());
    m_model->exportTo(QUrl::fromLocalFile(path(QStringLiteral("Export.mp4"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->exporting(); }, 10000));
    m_model->revealExport();
    EXPECT_EQ(m_reveal.revealed(), QStringList{path(QStringLiteral("Export.mp4"))});
}

} // namespace
} // namespace pierlane::exporttest
