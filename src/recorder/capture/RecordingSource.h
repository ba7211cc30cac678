#pragma once

// What a take records: one display or one window, with the label the
// source picker shows, the list of sources there are to choose from, and
// the size a source's frames are recorded at.

#include "platform/ScreenFrameStream.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pierlane {

struct RecordingSource {
    struct Kind {
        enum class Type { display, window };

        Type type = Type::display;
        // A ScreenDisplay's or a ScreenContentWindow's id.
        quint32 id = 0;

        static Kind display(quint32 id) { return {Type::display, id}; }
        static Kind window(quint32 id) { return {Type::window, id}; }
        friend bool operator==(const Kind&, const Kind&) = default;
    };

    Kind kind;
    QString title;

    // The display as the desktop names it, with its size: "HDMI-1 · 1920 ×
    // 1080"; "Display 7 · 1920 × 1080" for a display the server gives no
    // name.
    static QString displayTitle(quint32 id, const QString& name, int width, int height);
    // "Editor — Notes"; "Editor — Untitled window" for a window without a
    // title.
    static QString windowTitle(const QString& applicationName, const QString& title);

    // The sources there are: every display in the order given, then every
    // window that belongs to an application other than the process
    // `ownPid` (a process id of at least 1), is an ordinary window (layer 0)
    // on screen and more than 1 pixel wide and high, by title in the order
    // people sort names (numbers by value), ties kept in the order given.
    static QList<RecordingSource> list(const ScreenShareableContent& content, qint64 ownPid);

    friend bool operator==(const RecordingSource&, const RecordingSource&) = default;
};

// The case, then the id.
size_t qHash(const RecordingSource::Kind& kind, size_t seed = 0) noexcept;
// Over kind and title, as equality compares them.
size_t qHash(const RecordingSource& source, size_t seed = 0) noexcept;

struct RecordingCaptureSize {
    int width = 2;
    int height = 2;

    // The frame size for content of `width` x `height` pixels: shrunk to fit
    // inside 3840 x 2160 with its proportions kept (never grown), each side
    // rounded down to an even number and at least 2. Nothing for a side that
    // is not finite or lies outside 2...65536: such a take fails with
    // RecordingError::invalidDimensions.
    static std::optional<RecordingCaptureSize> fitted(double width, double height);

    friend bool operator==(const RecordingCaptureSize&, const RecordingCaptureSize&) = default;
};

} // namespace pierlane
