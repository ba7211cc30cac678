#pragma once

// The "Browser Automation" section of the Permissions page. Following music
// played in a browser is not available on this system yet, and the section
// says so plainly; it offers no button until there is something to connect.

#include "widgets/SettingsSection.h"

#include <QPointer>

class QLabel;

namespace pierlane {

class NowPlayingService;

class BrowserMusicSettings : public SettingsSection {
    Q_OBJECT
public:
    static inline const QString unavailableText =
        QStringLiteral("Browser music is not available on this system yet.");

    BrowserMusicSettings(NowPlayingService* service, bool preview, QWidget* parent = nullptr);

    NowPlayingService* service() const;
    bool isPreview() const { return m_preview; }
    QLabel* noteLabel() const { return m_note; }

private:
    QPointer<NowPlayingService> m_service;
    bool m_preview = false;
    QLabel* m_note = nullptr;
};

} // namespace pierlane
