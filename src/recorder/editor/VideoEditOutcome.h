#pragma once

// What the editor's status line shows: the model's failure sentence or its
// project message, whichever the model published last. A project message
// (such as "Locate or authorize 1 media file(s) to open this project.")
// stands in place of an older failure until a new failure comes; a failure
// stands in place of an older message. Messages are about the recording or
// project open when they came, so a newly opened one starts without any.
//
// The model's failure stays the model's: the line only chooses which of the
// two it shows. Follows the model's changes on the main thread.

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

class VideoEditModel;

class VideoEditOutcome : public QObject {
    Q_OBJECT

public:
    // `model` outlives the outcome.
    explicit VideoEditOutcome(VideoEditModel& model, QObject* parent = nullptr);

    // The project message, while it is newer than the failure.
    std::optional<QString> message() const;
    // The failure, unless a newer project message stands in its place.
    std::optional<QString> error() const;

signals:
    void changed();

private:
    void read();
    void opened();

    VideoEditModel& m_model;
    std::optional<QString> m_seenError;
    std::optional<QString> m_seenMessage;
    bool m_messageNewer = false;
};

} // namespace pierlane
