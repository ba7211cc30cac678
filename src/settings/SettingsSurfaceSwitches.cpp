/*
 * Draws a switch that turns the dock or the notch on and off, and a card that shows the store's
 * current message. Both widgets follow their model through change signals and write only on a
 * user's action. The switch is tied to one surface at a time, and bind() moves its texts, state
 * and connection to another. The card's dismiss button clears the message in the store, and the
 * resulting signal hides the card.
 */
#include "settings/SettingsSurfaceSwitches.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/NotchPreferences.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace pierlane {

namespace {
// The layout margins and card() both use these outer distances, so the text stays inside the
// painted card only while the two agree.
constexpr int messageOuterSides = 28;
constexpr int messageOuterTop = 14;
constexpr int messagePadding = 10;
constexpr double messageRadius = 6;
} // namespace

SettingsSurfaceToggle::SettingsSurfaceToggle(DockStore& store, NotchPreferences& notchPreferences,
                                             SettingsSurface surface, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_notchPreferences(&notchPreferences)
    , m_surface(surface)
{
    SettingsStyle::apply(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_toggle = new SettingsToggle(QString(), this);
    QFont font = m_toggle->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    m_toggle->setFont(font);
    m_toggle->setCheckable(true);
    // At its ideal size: the label never shortens.
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_toggle);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The user's flip writes the shown surface's own setting.
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool on) {
        // The dock's setting is reached through the store, the notch's through the preferences
        // given to the constructor.
        if (!m_store)
            return;
        if (m_surface == SettingsSurface::dock)
            m_store->surfacePreferences()->setDockEnabled(on);
        else
            if (m_notchPreferences)
                m_notchPreferences->setEnabled(on);
    });
    // Runs after the connection above is made, yet writes nothing, because bind() sets the switch
    // with its signals blocked.
    bind();
}

void SettingsSurfaceToggle::setSurface(SettingsSurface surface)
{
    if (surface == m_surface)
        return;
    m_surface = surface;
    bind();
}

// Ties the switch to m_surface from scratch, so it can run again after each change of surface.
void SettingsSurfaceToggle::bind()
{
    // The previous surface's connection has to go first, or a later change to the dock setting
    // would flip a switch that now stands for the notch.
    disconnect(m_follow);
    if (!m_store)
        return;
    const bool dock = m_surface == SettingsSurface::dock;
    m_toggle->setText(dock ? dockLabel : notchLabel);
    m_toggle->setAccessibleName(m_toggle->text());
    m_toggle->setToolTip(dock ? dockHelp : notchHelp);
    m_toggle->setObjectName(dock ? QStringLiteral("PierLane.Settings.DockEnabled")
                                 : QStringLiteral("PierLane.Settings.NotchEnabled"));
    // A rendered preview shows the switch but cannot change the setting.
    m_toggle->setEnabled(!m_store->isPreview());
    // The two labels differ in length and the switch has a fixed size policy, so the layout is
    // told to ask for its size again.
    m_toggle->updateGeometry();

    // The switch always shows the published value, whoever changed it.
    auto show = [this](bool on) {
        // Without the blocker, setChecked() would emit toggled() and the value just read would be
        // written back as if the user had flipped the switch.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(on);
    };
    if (dock) {
        DockSurfacePreferences* preferences = m_store->surfacePreferences();
        // The present value is shown at once, since the signal connected next reports only later
        // changes.
        show(preferences->dockEnabled());
        m_follow = connect(preferences, &DockSurfacePreferences::dockEnabledChanged, this, show);
    } else if (NotchPreferences* preferences = m_notchPreferences) {
        show(preferences->enabled());
        m_follow = connect(preferences, &NotchPreferences::enabledChanged, this, show);
    }
}

SettingsMessage::SettingsMessage(DockStore& store, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
{
    SettingsStyle::apply(this);
    setObjectName(QStringLiteral("SettingsMessage"));
    auto* row = new QHBoxLayout(this);
    // The card is inset by 28 at the sides and 14 at the top and reaches the bottom edge. The
    // margins of 38, 24, 38 and 10 therefore leave 10 between the card's edge and its content on
    // every side.
    row->setContentsMargins(messageOuterSides + messagePadding, messageOuterTop + messagePadding,
                            messageOuterSides + messagePadding, messagePadding);
    m_text = new QLabel(this);
    // Qt would otherwise guess the format, and a message that looks like markup would be rendered
    // instead of shown as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setPixelSize(12);
    m_text->setFont(font);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    m_dismiss = new SettingsPressButton(appearance, QString(), SettingsPressStyle{true}, this);
    m_dismiss->setSymbol(QStringLiteral("xmark"), 10);
    m_dismiss->setFixedSize(24, 24);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss message"));
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->setMessage(std::nullopt);
    });

    connect(&store, &DockStore::messageChanged, this, &SettingsMessage::follow);
    // The store may already hold a message, for which no signal will come.
    follow();
}

// Visibility depends on whether a message is set, not on its length: an empty string still shows
// the card, with no text in it.
void SettingsMessage::follow()
{
    const std::optional<QString> message = m_store ? m_store->message() : std::nullopt;
    // No message: no card and no gap.
    setVisible(message.has_value());
    m_text->setText(message.value_or(QString()));
}

QRect SettingsMessage::card() const
{
    return rect().adjusted(messageOuterSides, messageOuterTop, -messageOuterSides, 0);
}

void SettingsMessage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen one unit wide is centred on its path, so the half-unit inset keeps the border within
    // the card and on whole pixels: a left edge at 28 is drawn along 28.5 and covers 28 to 29.
    const QRectF shape = QRectF(card()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(SettingsStyle::border(), 1));
    p.setBrush(SettingsStyle::raised());
    p.drawRoundedRect(shape, messageRadius, messageRadius);
}

} // namespace pierlane
