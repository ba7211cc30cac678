/*
 * Builds a panel of buttons and labels around a focus service that may be null. Clicks go straight
 * to the service and change no text themselves; the service's signals connected here all lead to
 * refresh(), which reads the state back and rewrites what is shown. Without a service the controls
 * stay visible but do nothing, except the settings button, which is hidden.
 */
#include "widgets/live/views/FocusDetails.h"

#include "widgets/live/FocusService.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

FocusDetails::FocusDetails(FocusService* focus, QWidget* parent)
    : QWidget(parent)
    , m_focus(focus)
{
    setObjectName(QStringLiteral("focus-details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* noteLabel = new QLabel(note, this);
    noteLabel->setWordWrap(true);
    noteLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(noteLabel);

    auto* controls = new QHBoxLayout;
    m_toggle = new QPushButton(this);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    controls->addWidget(m_toggle);
    controls->addWidget(m_reset);
    controls->addStretch();
    column->addLayout(controls);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (int minutes : {15, 25, 50}) {
        auto* preset = new QPushButton(QString::number(minutes) + QStringLiteral(" min"), this);
        // minutes is captured by value, so each button keeps its own length after the loop ends.
        connect(preset, &QPushButton::clicked, this, [this, minutes] {
            if (m_focus)
                m_focus->reset(minutes);
        });
        presets->addWidget(preset);
        m_presets.append(preset);
    }
    presets->addStretch();
    column->addLayout(presets);

    m_alerts = new QCheckBox(QStringLiteral("Notify when finished"), this);
    column->addWidget(m_alerts);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_settings = new QPushButton(QStringLiteral("Notification settings"), this);
    column->addWidget(m_status);
    column->addWidget(m_settings);

    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_focus)
            m_focus->toggle();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_focus)
            m_focus->reset();
    });
    // clicked is not emitted by setChecked(), so a state that refresh() reads from the service is
    // not sent back as a new request.
    connect(m_alerts, &QCheckBox::clicked, this, [this](bool on) {
        if (m_focus)
            m_focus->setAlerts(on);
    });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        const QUrl url(settingsAddress);
        if (!url.isValid())
            return;
        // Looked up at click time, so it can be assigned after construction.
        if (openSettings)
            openSettings(url);
        else
            QDesktopServices::openUrl(url);
    });
    if (m_focus) {
        connect(m_focus, &FocusService::sessionChanged, this, &FocusDetails::refresh);
        connect(m_focus, &FocusService::alertsChanged, this, &FocusDetails::refresh);
        connect(m_focus, &FocusService::statusChanged, this, &FocusDetails::refresh);
    }
    // Fills in the toggle's text, which it does not have yet, and hides the status line unless
    // there is a problem already.
    refresh();
}

void FocusDetails::refresh()
{
    const bool running = m_focus && m_focus->running();
    m_toggle->setText(running ? QStringLiteral("Pause") : QStringLiteral("Start / resume"));
    m_alerts->setChecked(m_focus && m_focus->alerts());
    const bool problem = m_focus && m_focus->status();
    // The status is dereferenced only when it holds a value; otherwise the text is emptied and
    // both the line and the button leave the layout.
    m_status->setText(problem ? *m_focus->status() : QString());
    m_status->setVisible(problem);
    m_settings->setVisible(problem);
}

} // namespace pierlane
