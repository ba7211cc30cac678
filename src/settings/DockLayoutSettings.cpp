/*
 * Shows the dock's dimensions as sliders and switches and writes each change straight to the
 * observed configuration. A control reads the editable configuration, replaces one member and
 * hands the whole back; configurationChanged then leads to refresh, which redraws the controls
 * from the observation. The constructor makes the controls before it connects and calls refresh,
 * because refresh uses them without null checks.
 */
#include "settings/DockLayoutSettings.h"

#include "settings/SettingsConfigurationObservation.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

SettingsSliderRow* DockLayoutSettings::control(const QString& title, std::function<double()> read,
                                               std::function<void(double)> write, double lower, double upper,
                                               QWidget* parent)
{
    return new SettingsSliderRow(title, lower, upper, 1, std::move(read), std::move(write), wholePoints, {}, parent);
}

double DockLayoutSettings::paddingBound(double height)
{
    // std::clamp would let NaN through and turn positive infinity into 16, so both get the lower
    // bound instead.
    if (!std::isfinite(height))
        return 4;
    // Half of what the height leaves above 36, held between 4 and 16: height 44 gives 4, height 60
    // gives 12, and height 128 gives 46, cut to 16.
    return std::clamp((height - 36) * 0.5, 4.0, 16.0);
}

DockLayoutSettings::DockLayoutSettings(DockStore& store, QWidget* parent)
    : QScrollArea(parent)
    , m_observation(new SettingsConfigurationObservation(store, this))
{
    setObjectName(QStringLiteral("DockLayoutSettings"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("DockLayoutSettings.content"));
    auto* section = new SettingsSection(QStringLiteral("Dock dimensions"), stack->parentWidget());

    SettingsConfigurationObservation* observation = m_observation;
    // Every control edits a fresh read of the live configuration.
    auto field = [observation](double DockConfiguration::*member) {
        // The member pointer picks the field, so one pair of closures serves the sliders over
        // different double members.
        return std::make_pair([observation, member] { return observation->editable().*member; },
                              [observation, member](double value) {
                                  // The copy is taken at the moment of writing, so other fields
                                  // changed since the row was built are kept.
                                  DockConfiguration edited = observation->editable();
                                  edited.*member = value;
                                  observation->setEditable(edited);
                              });
    };
    auto row = [&](const QString& title, double DockConfiguration::*member, double lower, double upper) {
        auto [read, write] = field(member);
        SettingsSliderRow* made = control(title, read, write, lower, upper, section);
        section->addContent(made);
        return made;
    };
    auto toggle = [&](const QString& title, bool DockConfiguration::*member) {
        auto* made = new SettingsToggle(title, section);
        // clicked is used and not toggled because refresh calls setChecked, which emits toggled
        // but not clicked; showing a value therefore writes nothing.
        connect(made, &QAbstractButton::clicked, this, [observation, member](bool on) {
            DockConfiguration edited = observation->editable();
            edited.*member = on;
            observation->setEditable(edited);
        });
        section->addContent(made);
        return made;
    };

    m_height = row(QStringLiteral("Dock height"), &DockConfiguration::height, 44, 128);
    m_spacing = row(QStringLiteral("Widget spacing"), &DockConfiguration::spacing, 3, 20);
    m_padding = row(QStringLiteral("Inner padding"), &DockConfiguration::padding, 4,
                    paddingBound(observation->configuration().height));
    m_radius = row(QStringLiteral("Corner radius"), &DockConfiguration::radius, 8, 32);
    m_autoWidth = toggle(QStringLiteral("Resize around contents"), &DockConfiguration::autoWidth);
    m_width = row(QStringLiteral("Dock width"), &DockConfiguration::widthLimit, 280, 2400);
    m_widthNote = settingsCaption(QString(), section);
    section->addContent(m_widthNote);
    m_segmented = toggle(QStringLiteral("Separate widget surfaces"), &DockConfiguration::segmented);

    stack->addWidget(section);
    stack->addStretch(1);
    connect(m_observation, &SettingsConfigurationObservation::configurationChanged, this,
            &DockLayoutSettings::refresh);
    // Also gives the switches their first state and the empty note its text.
    refresh();
}

void DockLayoutSettings::refresh()
{
    const DockConfiguration& configuration = m_observation->configuration();
    // The padding's range follows the height; the stored padding is only
    // shown, never pulled into the new range.
    m_padding->slider()->setBounds(4, paddingBound(configuration.height));
    // Runs after the bounds are set, so the padding row syncs against its new range.
    for (SettingsSliderRow* row : {m_height, m_spacing, m_padding, m_radius, m_width})
        row->sync();
    m_autoWidth->setChecked(configuration.autoWidth);
    m_segmented->setChecked(configuration.segmented);
    m_widthNote->setText(configuration.autoWidth ? autoWidthNote : fixedWidthNote);
}

} // namespace pierlane
