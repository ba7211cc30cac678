#pragma once

// A ready editor without a real recording, for the developer harness's
// editor preview: a six-second synthetic screen video (a calm desktop window
// with a gliding pointer, 960 x 600 at 30 frames a second, no sound) drawn
// with QPainter and written through the services' MP4 encoder into a fresh
// folder under the temporary folder, loaded into a new editing model,
// trimmed to 0.4 ... 5.4 s in the graphite look with the playhead at 1 s.
//
// Everything runs on the main thread between waits (a frame per turn of the
// event loop, 2 ms while the encoder is behind, 20 ms while the editor
// loads); only the encoder's final flush runs on the services' pool, since
// it blocks until the file is on the disk. A failed or cancelled run
// removes its folder; a successful one leaves the folder and the file to
// the returned editor.

#include "recorder/editing/VideoEditModel.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace pierlane {

class MediaFileWriter;

class RecorderPreviewFixture : public QObject {
    Q_OBJECT

public:
    static inline const QString folderPrefix = QStringLiteral("PierLane-Recorder-Preview-");
    static inline const QString fileName = QStringLiteral("A calmer desktop \u2014 sample.mp4");
    static constexpr int frameWidth = 960;
    static constexpr int frameHeight = 600;
    static constexpr int frameCount = 180;
    static constexpr int framesPerSecond = 30;

    struct Deadlines {
        // From the load's start until the editor has loaded the sample.
        std::chrono::milliseconds load{15000};
        // From the first frame until the last is taken.
        std::chrono::milliseconds write{20000};
    };

    // The editor over the sample, or none and why.
    using Completion = std::function<void(std::unique_ptr<VideoEditModel> editor, QString error)>;

    // Starts a run: the sample is written with `services.encoder` and loaded
    // by a new model made with `services`. `completion` is called once, on
    // this thread, unless the run is cancelled or released first.
    static std::unique_ptr<RecorderPreviewFixture> makeEditor(VideoEditModel::Services services,
                                                              Completion completion, Deadlines deadlines);
    static std::unique_ptr<RecorderPreviewFixture> makeEditor(VideoEditModel::Services services,
                                                              Completion completion);

    // Releasing a running run cancels it.
    ~RecorderPreviewFixture() override;

    // Stops the run: writing is cancelled, the folder removed, and the
    // completion never called.
    void cancel();

    // The run's folder (empty before it is made).
    const QString& folder() const { return m_folder; }
    // The frames taken by the encoder so far.
    int framesWritten() const { return m_frame; }

    // The sample's picture at `progress` (0 ... 1): what frame
    // round(progress * 179) shows.
    static QImage frame(double progress);

private:
    RecorderPreviewFixture(VideoEditModel::Services services, Completion completion, Deadlines deadlines);

    void start();
    void writeNextFrame();
    void finishWriting();
    void written(bool completed);
    void startLoading();
    void waitForLoad();
    void waitForSeek();
    void succeed();
    void fail(const QString& error);
    void removeFolder();
    void later(int milliseconds, void (RecorderPreviewFixture::*step)());

    VideoEditModel::Services m_services;
    Completion m_completion;
    Deadlines m_deadlines;
    QString m_folder;
    QString m_path;
    std::shared_ptr<MediaFileWriter> m_writer;
    std::chrono::steady_clock::time_point m_deadline;
    std::unique_ptr<VideoEditModel> m_model;
    int m_frame = 0;
    bool m_finishing = false;
    bool m_ended = false;
};

} // namespace pierlane
