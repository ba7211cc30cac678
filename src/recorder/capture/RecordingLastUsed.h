#pragma once

// The source and the folder of the last take, remembered so that a take can
// be started again in one step. Used on the main thread.

#include "recorder/capture/RecordingSource.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class UserDefaults;

class RecordingLastUsed {
public:
    static inline const QString lastSourceKey = QStringLiteral("recording.lastSource");
    static inline const QString lastFolderKey = QStringLiteral("recording.lastFolder");

    explicit RecordingLastUsed(UserDefaults& defaults);

    // Stores the source's text form and the path of the folder `destination`
    // (a take's chosen file) lies in.
    void remember(const RecordingSource::Kind& source, const QUrl& destination);
    // The remembered folder while it exists, is a folder and this user may
    // write into it; nothing otherwise.
    std::optional<QUrl> folder() const;
    // The remembered source, when what is stored decodes.
    std::optional<RecordingSource::Kind> source() const;
    // A remembered source that decodes, and a folder().
    bool canQuickStart() const;

    // "display:7", "window:4711".
    static QString encode(const RecordingSource::Kind& kind);
    // The kind a text of encode's form names: "display" or "window" exactly,
    // a colon, and an unsigned 32-bit decimal (a leading "+" allowed);
    // nothing for anything else.
    static std::optional<RecordingSource::Kind> decode(const QString& text);

private:
    UserDefaults& m_defaults;
};

} // namespace pierlane
