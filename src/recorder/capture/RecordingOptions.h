#pragma once

// The capture options of the application's own screen recordings. Only the
// choice other parts read is here so far: whether a take keeps the notch and
// this application's other windows out of the video.

#include <QObject>
#include <QString>

namespace pierlane {

class UserDefaults;

class RecordingOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideNotch READ hideNotch WRITE setHideNotch NOTIFY hideNotchChanged)

public:
    static inline const QString hideNotchKey = QStringLiteral("recording.hideNotch");

    // Reads the stored options (a missing or unreadable value: the default).
    explicit RecordingOptions(UserDefaults& defaults, QObject* parent = nullptr);

    // Keep the notch out of recordings; on by default. Stored on every
    // change.
    bool hideNotch() const { return m_hideNotch; }
    void setHideNotch(bool hide);

signals:
    void hideNotchChanged(bool hide);

private:
    UserDefaults& m_defaults;
    bool m_hideNotch = true;
};

} // namespace pierlane
