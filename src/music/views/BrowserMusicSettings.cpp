/*
 * Builds a settings section in which the user picks a browser, and runs the access request for it
 * on a worker. connectBrowser marks a request as running, opens a focus session and submits the
 * job; finishRequest records the outcome, restarts the now-playing service on a grant and closes
 * the session. m_checking admits one request at a time, and refresh derives the button and the
 * status label from it, the preview flag and the last outcome.
 */
#include "music/views/BrowserMusicSettings.h"

#include "foundation/SerialWorker.h"
#include "music/MusicSourcePolicy.h"
#include "music/NowPlayingService.h"
#include "platform/PermissionFocusSession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace pierlane {

bool BrowserMusicSettings::accessGranted(const QString&)
{
    return true;
}

BrowserMusicSettings::BrowserMusicSettings(PermissionSettingsHandoff& handoff, NowPlayingService* service,
                                           AppNotifications& notifications, bool preview, QWidget* parent)
    : SettingsSection(QStringLiteral("Browser Automation"), parent)
    , m_handoff(handoff)
    , m_service(service)
    , m_notifications(notifications)
    , m_preview(preview)
    , m_request(&BrowserMusicSettings::accessGranted)
{
    m_worker = new SerialWorker(this);

    m_intro = settingsCaption(introText, this);
    m_intro->setObjectName(QStringLiteral("browser-music.intro"));
    addContent(m_intro);

    auto* row = new QHBoxLayout;
    auto* pickerTitle = new QLabel(QStringLiteral("Browser"), this);
    row->addWidget(pickerTitle, 0, Qt::AlignVCenter);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("browser-music.browser"));
    m_picker->setAccessibleName(pickerTitle->text());
    // The identity is stored as the item's data, so browser() returns it and not the text shown.
    for (const QString& browser : browserChoices())
        m_picker->addItem(choiceText(browser), browser);
    // A new section starts on the first browser of the list.
    m_picker->setCurrentIndex(m_picker->count() > 0 ? 0 : -1);
    row->addWidget(m_picker, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_connect = new QPushButton(this);
    m_connect->setObjectName(QStringLiteral("browser-music.connect"));
    row->addWidget(m_connect, 0, Qt::AlignVCenter);
    addContent(row);

    m_status = settingsCaption(QString(), this);
    m_status->setObjectName(QStringLiteral("browser-music.status"));
    addContent(m_status);

    connect(m_connect, &QPushButton::clicked, this, &BrowserMusicSettings::connectBrowser);
    // Gives the button its first text and hides the status label while there is no outcome.
    refresh();
}

// The worker is a child of this section, but QObject would delete it only after m_focus and the
// other members are gone, too late for a callback that uses them. Hence the explicit delete.
BrowserMusicSettings::~BrowserMusicSettings()
{
    // Nothing comes back once the section is gone; an open request's focus
    // session ends with it.
    delete m_worker;
    m_worker = nullptr;
    if (m_focus)
        m_focus->finish();
}

void BrowserMusicSettings::setAccessRequest(AccessRequest request)
{
    // An empty function falls back to the default, so m_request can be called at any time.
    m_request = request ? std::move(request) : AccessRequest(&BrowserMusicSettings::accessGranted);
}

NowPlayingService* BrowserMusicSettings::service() const
{
    return m_service;
}

QString BrowserMusicSettings::browser() const
{
    return m_picker->currentData().toString();
}

QStringList BrowserMusicSettings::browserChoices()
{
    // The names are kept in a hash, whose key order is not fixed; sorting gives the picker a
    // stable order.
    QStringList browsers = MusicSourcePolicy::browserNames().keys();
    std::sort(browsers.begin(), browsers.end());
    return browsers;
}

QString BrowserMusicSettings::choiceText(const QString& browser)
{
    const QHash<QString, QString>& names = MusicSourcePolicy::browserNames();
    const QString name = names.value(browser);
    if (name.isEmpty())
        return browser;
    // Several identities of one browser (its own package, a Flatpak) would
    // otherwise read the same in the list.
    const bool shared = std::count(names.cbegin(), names.cend(), name) > 1;
    // A count of 1 is this browser's own entry. Two identities a and b both named X read "X (a)"
    // and "X (b)"; a single one reads "X".
    return shared ? name + QStringLiteral(" (") + browser + QLatin1Char(')') : name;
}

void BrowserMusicSettings::connectBrowser()
{
    // The disabled button does not cover direct calls to this public method, so the state is
    // tested here too.
    if (m_checking || m_preview)
        return;
    m_checking = true;
    refresh();
    const QString target = browser();
    // Focus goes back to the window that asked once nothing else claims it.
    m_focus =
        std::make_unique<PermissionFocusSession>(m_handoff, m_notifications, PermissionFocusSession::focusWindow());
    // The job gets its own copies of the request and the identity, so it touches neither members
    // nor widgets off the main thread. A new pick or request function during the run affects only
    // the next one.
    const AccessRequest request = m_request;
    m_worker->submit(m_worker->begin(), [request, target] { return request(target); },
                     [this](bool granted) { finishRequest(granted); });
}

void BrowserMusicSettings::finishRequest(bool granted)
{
    m_permissionStatus = granted ? grantedText : refusedText;
    // m_service turns null if the service is destroyed while the request runs; the outcome is
    // still shown then.
    if (granted && m_service) {
        m_service->stop(false);
        m_service->start();
    }
    m_checking = false;
    refresh();
    if (m_focus) {
        m_focus->finish();
        m_focus.reset();
    }
    // Emitted last, when the old focus session is gone and m_checking is cleared, so a receiver
    // may start the next request straight away.
    emit requestFinished(granted);
}

void BrowserMusicSettings::refresh()
{
    m_connect->setText(m_checking ? requestingText : connectText);
    m_connect->setEnabled(!m_checking && !m_preview);
    // An earlier outcome stays visible during a new request, since only finishRequest replaces it.
    m_status->setText(m_permissionStatus.value_or(QString()));
    m_status->setVisible(m_permissionStatus.has_value());
}

} // namespace pierlane
