#include "recorder/editor/RecorderPreviewFixture.h"

#include "platform/MediaFileWriter.h"
#include "platform/MediaSample.h"
#include "platform/MediaTime.h"
#include "recorder/capture/RecordingError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace pierlane {

namespace {

using std::chrono::steady_clock;

// The encoder wants a bit rate; this one keeps the sample's text and edges
// clean at its size.
constexpr qint64 sampleBitRate = 4'000'000;

QString emptyTakeSentence()
{
    return RecordingError::empty().errorDescription();
}

// The sample is laid out with its origin at the lower left corner, y
// growing upwards; the picture's rows run from the top.
double up(double y)
{
    return RecorderPreviewFixture::frameHeight - y;
}

QRectF upRect(double x, double y, double width, double height)
{
    return QRectF(x, up(y + height), width, height);
}

QColor white(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// `text` with the lower left corner of its line at (x, y).
void drawText(QPainter& painter, const QString& text, double x, double y, const QFont& font, const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(x, up(y) - QFontMetricsF(font).descent()), text);
}

} // namespace

std::unique_ptr<RecorderPreviewFixture> RecorderPreviewFixture::makeEditor(VideoEditModel::Services services,
                                                                           Completion completion,
                                                                           Deadlines deadlines)
{
    std::unique_ptr<RecorderPreviewFixture> run(
        new RecorderPreviewFixture(std::move(services), std::move(completion), deadlines));
    // The caller holds the run before anything can end it.
    QTimer::singleShot(0, run.get(), &RecorderPreviewFixture::start);
    return run;
}

std::unique_ptr<RecorderPreviewFixture> RecorderPreviewFixture::makeEditor(VideoEditModel::Services services,
                                                                           Completion completion)
{
    return makeEditor(std::move(services), std::move(completion), Deadlines());
}

RecorderPreviewFixture::RecorderPreviewFixture(VideoEditModel::Services services, Completion completion,
                                               Deadlines deadlines)
    : m_services(std::move(services))
    , m_completion(std::move(completion))
    , m_deadlines(deadlines)
{
}

RecorderPreviewFixture::~RecorderPreviewFixture()
{
    cancel();
}

void RecorderPreviewFixture::cancel()
{
    if (m_ended)
        return;
    m_ended = true;
    // A writer that is flushing belongs to the pool's thread until it is
    // done; the flush's return removes the folder once more.
    if (m_writer && !m_finishing)
        m_writer->cancelWriting();
    m_writer.reset();
    m_model.reset();
    removeFolder();
}

void RecorderPreviewFixture::later(int milliseconds, void (RecorderPreviewFixture::*step)())
{
    QTimer::singleShot(milliseconds, this, [this, step] {
        if (!m_ended)
            (this->*step)();
    });
}

void RecorderPreviewFixture::start()
{
    if (m_ended)
        return;
    const QString folder = QDir(QDir::tempPath())
                               .filePath(folderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    std::error_code error;
    std::filesystem::create_directories(folder.toStdString(), error);
    if (error) {
        // Nothing was made, so nothing is removed.
        fail(QString::fromStdString(error.message()));
        return;
    }
    m_folder = folder;
    m_path = QDir(m_folder).filePath(fileName);

    if (!m_services.encoder) {
        fail(emptyTakeSentence());
        return;
    }
    QString writerError;
    std::unique_ptr<MediaFileWriter> writer =
        m_services.encoder->createWriter(m_path, &writerError, MediaFileLayout::faststart);
    if (!writer) {
        fail(writerError.isEmpty() ? emptyTakeSentence() : writerError);
        return;
    }
    MediaVideoTrackSettings video;
    video.width = frameWidth;
    video.height = frameHeight;
    video.averageBitRate = sampleBitRate;
    video.nominalFrameRate = framesPerSecond;
    // Frames are made as fast as the encoder takes them, not live.
    video.expectsMediaDataInRealTime = false;
    if (!writer->addVideoTrack(video) || !writer->startWriting()) {
        fail(emptyTakeSentence());
        return;
    }
    m_writer = std::move(writer);
    m_writer->startSession(MediaTime::fromRational(0, framesPerSecond));
    m_deadline = steady_clock::now() + m_deadlines.write;
    m_frame = 0;
    writeNextFrame();
}

void RecorderPreviewFixture::writeNextFrame()
{
    if (!m_writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack)) {
        if (m_writer->status() == MediaFileWriter::Status::writing && steady_clock::now() < m_deadline) {
            later(2, &RecorderPreviewFixture::writeNextFrame);
            return;
        }
        fail(emptyTakeSentence());
        return;
    }
    const QImage picture = frame(double(m_frame) / double(frameCount - 1));
    const MediaVideoFrame sample = MediaVideoFrame::fromImage(picture);
    if (sample.isNull()
        || !m_writer->appendVideo(sample, MediaTime::fromRational(m_frame, framesPerSecond),
                                  MediaTime::fromRational(1, framesPerSecond))) {
        fail(emptyTakeSentence());
        return;
    }
    ++m_frame;
    if (m_frame < frameCount) {
        // One frame per turn, so the main thread stays free between them.
        later(0, &RecorderPreviewFixture::writeNextFrame);
        return;
    }
    m_writer->endSession(MediaTime::fromRational(6 * 600, 600));
    m_writer->markAsFinished(MediaFileWriter::videoTrack);
    finishWriting();
}

void RecorderPreviewFixture::finishWriting()
{
    m_finishing = true;
    QThreadPool* pool = m_services.pool ? m_services.pool : QThreadPool::globalInstance();
    QPointer<RecorderPreviewFixture> self(this);
    pool->start([self, writer = m_writer, folder = m_folder] {
        const bool completed = writer->finishWriting() && writer->status() == MediaFileWriter::Status::completed;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, folder, completed] {
                if (self && !self->m_ended) {
                    self->written(completed);
                    return;
                }
                // Cancelled while the file was flushed: what the flush
                // wrote goes too.
                QDir(folder).removeRecursively();
            },
            Qt::QueuedConnection);
    });
}

void RecorderPreviewFixture::written(bool completed)
{
    m_finishing = false;
    m_writer.reset();
    if (!completed) {
        fail(emptyTakeSentence());
        return;
    }
    startLoading();
}

void RecorderPreviewFixture::startLoading()
{
    m_model = std::make_unique<VideoEditModel>(m_services);
    m_model->load(QUrl::fromLocalFile(m_path));
    m_deadline = steady_clock::now() + m_deadlines.load;
    waitForLoad();
}

void RecorderPreviewFixture::waitForLoad()
{
    if (m_model->loading()) {
        if (steady_clock::now() < m_deadline) {
            later(20, &RecorderPreviewFixture::waitForLoad);
            return;
        }
        fail(emptyTakeSentence());
        return;
    }
    if (!(m_model->duration() > 0) || m_model->error()) {
        fail(emptyTakeSentence());
        return;
    }
    // Through the model's own fields, so its reactions run.
    m_model->setTrimStart(0.4);
    m_model->setTrimEnd(5.4);
    m_model->setStyle(VideoEditStyle::graphite);
    // The model's seek keeps the playhead at 1 s across the preview rebuild
    // the new look starts.
    m_model->seek(1.0, false);
    waitForSeek();
}

void RecorderPreviewFixture::waitForSeek()
{
    // Done when the player stands at 1 s, or when the load's deadline has
    // passed: the editor is handed over either way, as a seek overtaken by
    // the rebuild would be.
    const MediaTime target = MediaTime::fromRational(600, 600);
    if (m_model->player().currentTime() != target && steady_clock::now() < m_deadline) {
        later(20, &RecorderPreviewFixture::waitForSeek);
        return;
    }
    succeed();
}

void RecorderPreviewFixture::succeed()
{
    m_ended = true;
    Completion completion = std::exchange(m_completion, {});
    std::unique_ptr<VideoEditModel> model = std::move(m_model);
    if (completion)
        completion(std::move(model), QString());
}

void RecorderPreviewFixture::fail(const QString& error)
{
    if (m_writer && !m_finishing)
        m_writer->cancelWriting();
    m_writer.reset();
    m_model.reset();
    removeFolder();
    m_ended = true;
    Completion completion = std::exchange(m_completion, {});
    if (completion)
        completion(nullptr, error);
}

void RecorderPreviewFixture::removeFolder()
{
    // Only the folder this run made, never one it was given.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QImage RecorderPreviewFixture::frame(double progress)
{
    QImage image(frameWidth, frameHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);

    painter.fillRect(upRect(0, 0, frameWidth, frameHeight), white(0.9));
    // The window, its title bar's rule and its three buttons.
    painter.setBrush(white(1));
    painter.drawRoundedRect(upRect(68, 52, 824, 496), 12, 12);
    painter.fillRect(upRect(68, 508, 824, 1), white(0.9));
    const QColor buttons[] = {QColor(255, 59, 48), QColor(255, 204, 0), QColor(40, 205, 65)};
    const double buttonX[] = {88, 106, 124};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(buttons[i]);
        painter.drawEllipse(upRect(buttonX[i], 524, 10, 10));
    }

    const QColor muted = white(0.48);
    const QColor ink = white(0.16);
    drawText(painter, QStringLiteral("Field notes"), 432, 520, systemFont(13, QFont::Medium), muted);
    drawText(painter, QStringLiteral("A CALMER DESKTOP"), 164, 435, systemFont(12, QFont::DemiBold), muted);
    drawText(painter, QStringLiteral("Make room for the work."), 164, 374, systemFont(34, QFont::DemiBold), ink);
    drawText(painter, QStringLiteral("One place for the things you reach for every day."), 164, 338,
             systemFont(17, QFont::Normal), muted);

    // The card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.96));
    painter.drawRoundedRect(upRect(164, 190, 632, 104), 8, 8);
    drawText(painter, QStringLiteral("01"), 188, 233, systemFont(15, QFont::Medium), muted);
    drawText(painter, QStringLiteral("Keep your tools close"), 240, 245, systemFont(18, QFont::Medium), ink);
    drawText(painter, QStringLiteral("And everything else out of the way."), 240, 216, systemFont(14, QFont::Normal),
             muted);
    drawText(painter, QStringLiteral("PierLane \u00b7 Synthetic preview"), 164, 116, systemFont(12, QFont::Normal),
             muted);

    // The pointer glides 90 points right while rising 70 and coming back.
    const double x = 650 + 90 * progress;
    const double y = 150 + 70 * std::sin(std::numbers::pi * progress);
    const QPointF corners[] = {{x, y + 24},      {x, y},          {x + 7, y + 6},  {x + 13, y - 4},
                               {x + 17, y - 1}, {x + 11, y + 9}, {x + 21, y + 9}};
    QPolygonF arrow;
    for (const QPointF& corner : corners)
        arrow << QPointF(corner.x(), up(corner.y()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPolygon(arrow);
    return image;
}

} // namespace pierlane
