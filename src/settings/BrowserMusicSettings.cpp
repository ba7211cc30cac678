/*
 * Fills a settings section with one fixed caption and keeps the service only to hand it back.
 */
#include "settings/BrowserMusicSettings.h"

#include "music/NowPlayingService.h"

#include <QLabel>

namespace pierlane {

BrowserMusicSettings::BrowserMusicSettings(NowPlayingService* service, bool preview, QWidget* parent)
    : SettingsSection(QStringLiteral("Browser Automation"), parent)
    , m_service(service)
    , m_preview(preview)
{
    m_note = settingsCaption(unavailableText, this);
    m_note->setObjectName(QStringLiteral("browser-music.note"));
    addContent(m_note);
}

NowPlayingService* BrowserMusicSettings::service() const
{
    // Null once the service is destroyed, as m_service is a QPointer.
    return m_service;
}

} // namespace pierlane
