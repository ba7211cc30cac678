/*
 * Builds a scrolling settings page of four sections and keeps its controls in step with the user
 * defaults, the store and the player service. A switch click or slider move writes to the defaults
 * or the store, and their change signals lead back to refreshAmbient and refreshMusicMode, which
 * fill the controls without causing another write. Each refresh also runs once in the constructor,
 * after the controls it touches exist. The store and the service are guarded pointers that
 * handlers test before use; the defaults pointer is a plain one, so the defaults must outlive the
 * page.
 */
#include "dock/view/MusicSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include "agents/views/TokenUsageConnection.h"
#include "dock/model/DockStore.h"
#include "music/NowPlayingService.h"
#include "platform/UserDefaults.h"
#include "widgets/AgentUsageVisibilityView.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

constexpr int musicPercentWidth = 34;
constexpr int musicStatusSymbolSize = 14;

// The slider's step for a stored intensity, held to the slider's range; a
// value that is not a number sits at the default.
int musicStrengthSteps(double strength)
{
    // std::clamp lets a NaN through and converting one to int is undefined, so it is replaced
    // before the arithmetic.
    if (std::isnan(strength))
        strength = MusicSettings::defaultStrength;
    // Rounds to the nearest step, since a stored hundredth may multiply to just under its whole
    // number: 0.29 gives 28.999…, which becomes step 29. The clamp comes before the conversion to
    // int, so 0.6 ends at 45, a negative value at 0, and even an infinite one converts.
    const double steps = std::round(strength * MusicSettings::strengthStepsPerUnit);
    return int(std::clamp(steps, 0.0, MusicSettings::maximumStrength * MusicSettings::strengthStepsPerUnit));
}

} // namespace

MusicSettings::MusicSettings(DockStore& store, NowPlayingService* service, UserDefaults* defaults, QWidget* parent,
                             const WidgetServices& services)
    : QScrollArea(parent)
    , m_store(&store)
    , m_service(service)
    , m_defaults(defaults ? defaults : store.defaults())
{
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("MusicSettings.content"));
    QWidget* content = stack->parentWidget();
    // The scroll indicator stays visible.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // ---- Playback ----
    m_playback = new SettingsSection(QStringLiteral("Playback"), content);
    auto* statusRow = new QHBoxLayout;
    auto* note = new QLabel(m_playback);
    note->setPixmap(SymbolCatalog::pixmap(QStringLiteral("music.note"), musicStatusSymbolSize, SettingsStyle::primary(),
                                          devicePixelRatioF()));
    note->setFixedSize(16, 16);
    note->setAlignment(Qt::AlignCenter);
    statusRow->addWidget(note, 0, Qt::AlignVCenter);
    m_status = new QLabel(m_playback);
    m_status->setObjectName(QStringLiteral("MusicSettings.status"));
    statusRow->addWidget(m_status, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    m_reconnect = new QPushButton(QStringLiteral("Reconnect player"), m_playback);
    // Set once here; reconnect() tests the preview state again when clicked.
    m_reconnect->setEnabled(!store.isPreview());
    statusRow->addWidget(m_reconnect, 0, Qt::AlignVCenter);
    m_playback->addContent(statusRow);
    m_playback->addContent(settingsCaption(QStringLiteral("Music apps and supported music sites only. General browser "
                                                          "videos and social feeds are ignored."),
                                           m_playback));
    stack->addWidget(m_playback);
    connect(m_reconnect, &QPushButton::clicked, this, &MusicSettings::reconnect);
    if (m_service)
        connect(m_service, &NowPlayingService::statusChanged, this, &MusicSettings::refreshStatus);
    refreshStatus();

    // ---- Album colours ----
    m_ambientSection = new SettingsSection(QStringLiteral("Album colours"), content);
    m_ambient = new SettingsToggle(QStringLiteral("Use album colours across the dock"), m_ambientSection);
    m_ambient->setObjectName(ambientKey);
    m_ambientSection->addContent(m_ambient);
    m_strengthRow = new QWidget(m_ambientSection);
    auto* strengthLayout = new QHBoxLayout(m_strengthRow);
    strengthLayout->setContentsMargins(0, 0, 0, 0);
    auto* strengthTitle = new QLabel(QStringLiteral("Colour intensity"), m_strengthRow);
    strengthLayout->addWidget(strengthTitle, 0, Qt::AlignVCenter);
    m_strength = new QSlider(Qt::Horizontal, m_strengthRow);
    m_strength->setObjectName(strengthKey);
    m_strength->setAccessibleName(strengthTitle->text());
    m_strength->setRange(0, int(std::lround(maximumStrength * strengthStepsPerUnit)));
    m_strength->setSingleStep(1);
    m_strength->setPageStep(5);
    strengthLayout->addWidget(m_strength, 1, Qt::AlignVCenter);
    m_percent = new QLabel(m_strengthRow);
    // The fixed width keeps the slider beside it from changing length when the percentage goes
    // from one digit to two.
    m_percent->setFixedWidth(musicPercentWidth);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strengthLayout->addWidget(m_percent, 0, Qt::AlignVCenter);
    m_ambientSection->addContent(m_strengthRow);
    m_ambientSection->addContent(settingsCaption(
        QStringLiteral("Colour spreads when playback begins and retracts on pause. Widget surfaces stay readable; "
                       "artwork changes recolour the dock in place."),
        m_ambientSection));
    stack->addWidget(m_ambientSection);
    // Unlike toggled, clicked is not emitted by setChecked, so refreshAmbient can set the switch
    // without writing the default again.
    connect(m_ambient, &QAbstractButton::clicked, this, [this](bool on) { m_defaults->setValue(ambientKey, on); });
    connect(m_strength, &QSlider::valueChanged, this, &MusicSettings::writeStrength);
    // The widgets' context menu switches the same key.
    connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // Both keys lead to the same refresh, because the switch also decides whether the
        // intensity row is enabled.
        if (key == ambientKey || key == strengthKey)
            refreshAmbient();
    });
    refreshAmbient();

    // ---- Music Mode & lyrics ----
    m_musicModeSection = new SettingsSection(QStringLiteral("Music Mode & lyrics"), content);
    m_musicMode = new SettingsToggle(QStringLiteral("Music Mode"), m_musicModeSection);
    m_musicMode->setObjectName(QStringLiteral("musicMode"));
    m_musicModeSection->addContent(m_musicMode);
    m_tokenUsage = new SettingsToggle(QStringLiteral("Agent activity at the right edge"), m_musicModeSection);
    m_tokenUsage->setObjectName(QStringLiteral("musicModeTokenUsage"));
    m_musicModeSection->addContent(m_tokenUsage);
    m_musicModeSection->addContent(settingsCaption(
        QStringLiteral("Shows working and waiting agents. Open Agents for usage graphs. Hidden on very narrow docks to "
                       "keep lyrics readable."),
        m_musicModeSection));
    // Without the agents' services the section has no pane.
    if (services.tokenUsage) {
        m_tokenUsagePane = new TokenUsageConnection(services.tokenUsage, false, services.agentActivity,
                                                    [this] { openUsageInNotch(); }, m_musicModeSection);
        m_musicModeSection->addContent(m_tokenUsagePane);
    }
    // Keeps token usage refreshing while this page is really on screen.
    m_usageVisibility = new AgentUsageVisibilityView(&store, m_musicModeSection, services.windowOcclusion);
    // Takes no room on the page, yet as a child of the section it is shown and hidden together
    // with it.
    m_usageVisibility->setFixedSize(0, 0);
    m_musicModeSection->addContent(m_usageVisibility);
    m_musicModeSection->addContent(settingsCaption(
        QStringLiteral("Moves the player left and displays one horizontal lyric track. Pausing retracts the dock while "
                       "keeping Music Mode selected, so it returns when playback resumes. Turn it off here or use the "
                       "close button to leave Music Mode."),
        m_musicModeSection));
    m_musicModeSection->addContent(settingsCaption(
        QStringLiteral("Lyrics start loading when music plays, before you open Music Mode. Timed lyrics take priority "
                       "and are cached for repeat plays. Click a timed line to seek, or import your own LRC file."),
        m_musicModeSection));
    stack->addWidget(m_musicModeSection);
    // Listening to clicked rather than toggled keeps the setChecked in refreshMusicMode from
    // reaching the store again. The store may be gone by the time of a click, hence the test.
    connect(m_musicMode, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_store)
            m_store->setMusicMode(on);
    });
    connect(m_tokenUsage, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_store)
            m_store->setMusicModeTokenUsage(on);
    });
    connect(&store, &DockStore::musicModeChanged, this, &MusicSettings::refreshMusicMode);
    connect(&store, &DockStore::musicModeTokenUsageChanged, this, &MusicSettings::refreshMusicMode);
    // The configuration matters too: adding or removing a music widget changes whether the Music
    // Mode switch can be used.
    connect(&store, &DockStore::configurationChanged, this, &MusicSettings::refreshMusicMode);
    refreshMusicMode();

    // ---- Browser playback ----
    m_browser = new SettingsSection(QStringLiteral("Browser playback"), content);
    m_browser->addContent(
        settingsCaption(QStringLiteral("Manage optional browser music in Permissions."), m_browser));
    m_openPermissions = new QPushButton(QStringLiteral("Open Permissions"), m_browser);
    m_browser->addContent(m_openPermissions, Qt::AlignLeft);
    stack->addWidget(m_browser);
    connect(m_openPermissions, &QPushButton::clicked, this, &MusicSettings::openPermissions);

    stack->addStretch(1);
}

DockStore* MusicSettings::store() const
{
    return m_store;
}

// Null when the page was built without a service or the service has been destroyed since.
NowPlayingService* MusicSettings::service() const
{
    return m_service;
}

bool MusicSettings::ambient() const
{
    return m_defaults->boolValue(ambientKey).value_or(true);
}

// Returned as stored, not held to the slider's range, so a caller may get a value above
// maximumStrength, below zero or NaN.
double MusicSettings::strength() const
{
    return m_defaults->doubleValue(strengthKey).value_or(defaultStrength);
}

// Cuts the fraction off instead of rounding: 0.226 reads 22%, although the slider then stands at
// step 23.
QString MusicSettings::percentText(double strength)
{
    qint64 whole = 0;
    if (!std::isnan(strength)) {
        // A hair of slack away from zero so that a slider step such as 0.29,
        // which the binary fraction holds as 0.28999…, reads 29% rather
        // than 28%.
        double percent = strength * 100;
        // The slack grows with the value: near 29 it is about 0.00000003, enough to mend the
        // binary error but far too little to lift a real 28.9 to 29.
        percent += std::copysign(1e-9 * std::max(1.0, std::fabs(percent)), percent);
        // The largest qint64 has no exact double and rounds up to 2^63, one past the range, so the
        // comparison has to be >= to keep the cast below defined. Infinities end in these two
        // branches as well.
        constexpr double largest = double(std::numeric_limits<qint64>::max());
        if (percent >= largest)
            whole = std::numeric_limits<qint64>::max();
        else if (percent <= -largest)
            whole = std::numeric_limits<qint64>::min();
        else
            whole = qint64(std::trunc(percent));
    }
    return QString::number(whole) + QLatin1Char('%');
}

// Restarts the service by stopping it before starting it. Nothing happens in a preview or once the
// service is gone.
void MusicSettings::reconnect()
{
    if (!m_service || (m_store && m_store->isPreview()))
        return;
    m_service->stop(false);
    m_service->start();
}

// The token usage pane calls this. It needs a live store that allows the companion and has an open
// handler set; if one of these is missing the request is dropped silently.
void MusicSettings::openUsageInNotch()
{
    if (!m_store || !m_store->canUseCompanion() || !m_store->companionOpenHandler)
        return;
    m_store->companionOpenHandler(NotchActivity::usage, false);
}

// Goes through the store's showSettings callback, so the button has no effect while that is unset.
void MusicSettings::openPermissions()
{
    if (m_store && m_store->showSettings)
        m_store->showSettings(SettingsPage::permissions);
}

// Step 22 is stored as 0.22; without the conversion to double, integer division would give 0 for
// every step up to 45. The percent label is not set here but in refreshAmbient, when the defaults
// report the change.
void MusicSettings::writeStrength(int steps)
{
    m_defaults->setValue(strengthKey, double(steps) / strengthStepsPerUnit);
}

void MusicSettings::refreshStatus()
{
    m_status->setText(m_service ? m_service->status() : NowPlayingService::nothingPlayingText());
}

void MusicSettings::refreshAmbient()
{
    const bool on = ambient();
    const double value = strength();
    m_ambient->setChecked(on);
    // Showing a stored value never writes it back.
    const QSignalBlocker quiet(m_strength);
    // Unblocked, a stored 0.6 would move the slider to 45 and writeStrength would replace it with
    // 0.45. The label takes the unclamped value and reads 60%.
    m_strength->setValue(musicStrengthSteps(value));
    m_percent->setText(percentText(value));
    // Switching the colours off only disables the row; the stored intensity is kept and stays on
    // show.
    m_strengthRow->setEnabled(on);
}

void MusicSettings::refreshMusicMode()
{
    if (!m_store)
        return;
    const QList<DockWidget>& widgets = m_store->configuration().widgets;
    const bool hasMusicWidget = std::any_of(widgets.begin(), widgets.end(),
                                            [](const DockWidget& widget) { return widget.kind == WidgetKind::music; });
    // Without a music widget in the dock the switch cannot be used, but it still shows the store's
    // state, which is not changed here.
    m_musicMode->setEnabled(hasMusicWidget);
    m_musicMode->setChecked(m_store->musicMode());
    m_tokenUsage->setChecked(m_store->musicModeTokenUsage());
}

// Registers a factory rather than a page: each call builds a new page under `parent`, with the
// service taken from the requesting store.
void MusicSettings::registerPage(SettingsPageRegistry& pages)
{
    pages.add(SettingsPage::music, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new MusicSettings(request.store, request.store.nowPlaying(), request.defaults, parent, request.services);
    });
}

} // namespace pierlane
