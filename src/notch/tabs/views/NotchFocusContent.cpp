/*
 * Draws the focus service's session as a clock, a percentage, a ruler of durations and two
 * buttons. A sessionChanged signal leads to rebuild(), which replaces the whole body; the
 * one-second ticker leads to refreshReadout(), which only updates the clock and the percentage in
 * place. Clicks change the service and not the widgets, so the view follows whatever the service
 * reports. A snapshot is drawn at the sample date, with the ticker stopped and the controls
 * disabled.
 */
#include "notch/tabs/views/NotchFocusContent.h"

#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/SystemAppearance.h"
#include "widgets/live/FocusService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace pierlane {

namespace {

// The widget kit's green and orange.
QColor focusAccent(bool completed)
{
    return completed ? QColor::fromRgbF(0.64f, 0.89f, 0.79f) : QColor::fromRgbF(1.0f, 0.78f, 0.42f);
}

} // namespace

const QList<int>& NotchFocusContent::durations()
{
    // Built on the first call and shared afterwards: 5, 10 and so on up to 70, fourteen ticks in
    // all.
    static const QList<int> made = [] {
        QList<int> minutes;
        for (int m = 5; m <= 70; m += 5)
            minutes << m;
        return minutes;
    }();
    return made;
}

QString NotchFocusContent::status(const FocusSession& session)
{
    if (session.completed)
        return QStringLiteral("Focus complete");
    if (session.running())
        return QStringLiteral("In the flow");
    // Reached only when the session is neither complete nor running. With 600 of 1500 seconds left
    // it is paused; with all 1500 left it has not begun.
    if (session.remaining < session.duration)
        return QStringLiteral("Paused");
    return QStringLiteral("Time to focus");
}

QString NotchFocusContent::actionTitle(const FocusSession& session)
{
    // Running is tested before completed here, the other way round from status(), so a running
    // session offers Pause whatever its completed flag says.
    if (session.running())
        return QStringLiteral("Pause");
    if (session.completed)
        return QStringLiteral("Start again");
    if (session.remaining < session.duration)
        return QStringLiteral("Resume");
    return QStringLiteral("Start");
}

QString NotchFocusContent::percent(double progress)
{
    // Truncated, not rounded: 0.999 reads 99%, and 100% appears only once the progress reaches 1.
    return QLocale().toString(int(std::trunc(progress * 100))) + QLatin1Char('%');
}

bool NotchFocusContent::tickLabelled(int minutes, bool selected)
{
    // Of the unselected ticks, 5, 10, 20 and the further tens carry a number; 15 or 25 gets one
    // only while selected.
    return selected || minutes == 5 || minutes % 10 == 0;
}

NotchFocusContent::NotchFocusContent(FocusService& focus, SystemAppearance& appearance, bool live, bool snapshot,
                                     QWidget* parent)
    : QWidget(parent)
    , m_focus(focus)
    , m_appearance(appearance)
    , m_live(live)
    , m_snapshot(snapshot)
{
    setObjectName(QStringLiteral("PierLane.Notch.Focus"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &NotchFocusContent::refreshReadout);
    connect(&m_focus, &FocusService::sessionChanged, this, &NotchFocusContent::rebuild);
    rebuild();
}

void NotchFocusContent::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    rebuild();
}

QDateTime NotchFocusContent::drawnAt() const
{
    return m_snapshot ? notchSampleDate() : QDateTime::currentDateTime();
}

void NotchFocusContent::followService()
{
    if (m_live && !m_snapshot && m_focus.running()) {
        // Starting an active timer would begin its second again, and each rebuild comes through
        // here, so a running ticker is left alone.
        if (!m_ticker.isActive())
            m_ticker.start();
    } else {
        m_ticker.stop();
    }
}

void NotchFocusContent::refreshReadout()
{
    // One moment serves the clock, its description and the percentage, so they cannot fall on
    // different seconds.
    const QDateTime at = drawnAt();
    // The clock rolls its digits as it counts down, unless motion is reduced.
    m_time->setCountingText(m_focus.text(at), true, m_appearance.reduceMotion());
    m_time->setAccessibleDescription(m_focus.text(at) + QStringLiteral(" remaining. ") + status(m_focus.session()));
    m_percent->setText(percent(m_focus.progress(at)));
}

void NotchFocusContent::rebuild()
{
    // Called from the service's change, which may come from inside one of
    // the buttons: the old body goes once control is back in the loop.
    if (m_body) {
        // Losing its parent also takes the old body out of the layout, so it shares no room with
        // the new one while it waits for deletion.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    const FocusSession& session = m_focus.session();
    const QColor accent = focusAccent(session.completed);
    const bool acting = m_live && !m_snapshot;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* readout = new QVBoxLayout;
    readout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new NotchPressButton(m_appearance, QStringLiteral("Focus"), QStringLiteral("timer"), m_body);
    title->setFontSize(12, QFont::DemiBold);
    // The title is a button only for its looks: it lets clicks through and takes no focus.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setFocusPolicy(Qt::NoFocus);
    header->addWidget(title);
    m_status = notchText(status(session), 10, QFont::Normal, NotchStyle::secondary(), m_body);
    header->addWidget(m_status);
    header->addStretch();
    m_percent = notchDigits(QString(), 11, QFont::Medium, accent, m_body);
    m_percent->setAccessibleName(QStringLiteral("Session progress"));
    header->addWidget(m_percent);
    readout->addLayout(header);
    m_time = notchDigits(QString(), 44, QFont::Medium, Qt::white, m_body);
    m_time->setObjectName(QStringLiteral("PierLane.Notch.Focus.Time"));
    m_time->setAccessibleName(QStringLiteral("Focus timer"));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setFixedHeight(52);
    readout->addWidget(m_time);

    auto* ruler = new QHBoxLayout;
    ruler->setSpacing(0);
    const bool running = m_focus.running();
    for (int minutes : durations()) {
        // The session counts in seconds, so the 25 minute tick matches a duration of 1500. A
        // duration that is not on the ruler leaves every tick unselected.
        const bool selected = session.duration == qint64(minutes) * 60;
        auto* tick = new NotchPressButton(m_appearance, QString(), QString(), m_body);
        const QString number = tickLabelled(minutes, selected) ? QLocale().toString(minutes) : QStringLiteral(" ");
        const QColor ink = selected ? accent : NotchStyle::secondary();
        tick->setLabelPainter(
            [selected, number, ink](QPainter& painter, const QRectF& rect, const QColor&) {
                const QSizeF bar = selected ? QSizeF(2, 9) : QSizeF(1, 5);
                // In a rectangle 14 wide and 28 high, the selected bar runs from x 6 to 8 and from
                // y 2 to 11; the number starts below it at y 14.
                painter.fillRect(QRectF(rect.center().x() - bar.width() / 2, rect.top() + 2, bar.width(), bar.height()),
                                 ink);
                QFont font = painter.font();
                font.setPixelSize(10);
                font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
                painter.setFont(font);
                painter.setPen(ink);
                NotchDigitsLabel::paintDigits(painter,
                                              QRectF(rect.left(), rect.top() + 14, rect.width(), rect.height() - 14),
                                              Qt::AlignHCenter | Qt::AlignTop, number);
            },
            QSize(14, 28));
        tick->setFixedHeight(28);
        tick->setAccessibleName(QStringLiteral("Set focus duration to %1 minutes").arg(minutes));
        tick->setToolTip(running ? QStringLiteral("Pause to change duration")
                                 : QStringLiteral("%1 minutes").arg(minutes));
        tick->setCheckable(true);
        tick->setChecked(selected);
        // The duration can be changed only while the timer stands still, which is also what the
        // tooltip says.
        tick->setEnabled(acting && !running);
        connect(tick, &QAbstractButton::clicked, this, [this, minutes] {
            // The tick's enabled state dates from the last rebuild, so the service is asked again
            // at the click.
            if (!m_focus.running() && durations().contains(minutes))
                m_focus.reset(minutes);
        });
        ruler->addWidget(tick, 1);
    }
    readout->addLayout(ruler);
    column->addLayout(readout);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    const QString action = actionTitle(session);
    auto* toggle = new NotchPressButton(m_appearance, action,
                                        running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), m_body);
    toggle->setObjectName(QStringLiteral("PierLane.Notch.Focus.Toggle"));
    toggle->setAccessibleName(action + QStringLiteral(" focus"));
    toggle->setFontSize(12, QFont::DemiBold);
    toggle->setInk(Qt::black);
    toggle->setFill(accent);
    toggle->setFixedHeight(32);
    toggle->setEnabled(acting);
    connect(toggle, &QAbstractButton::clicked, this, [this] { m_focus.toggle(QDateTime::currentDateTime()); });
    auto* reset = new NotchPressButton(m_appearance, QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"),
                                       m_body);
    reset->setObjectName(QStringLiteral("PierLane.Notch.Focus.Reset"));
    reset->setAccessibleName(QStringLiteral("Reset focus timer"));
    reset->setFontSize(12, QFont::Medium);
    reset->setFill(NotchStyle::control());
    reset->setFixedHeight(32);
    reset->setEnabled(acting);
    // Passes no minutes, unlike the ticks, which name the duration they stand for.
    connect(reset, &QAbstractButton::clicked, this, [this] { m_focus.reset(std::nullopt); });
    controls->addWidget(toggle, 1);
    controls->addWidget(reset, 1);
    column->addLayout(controls);
    column->addStretch();
    layout()->addWidget(m_body);
    // The clock and percentage labels were made empty above; this fills them at once instead of at
    // the next tick. It has to follow their creation, as it writes through m_time and m_percent.
    refreshReadout();
    // Since each session change rebuilds, this is also where the ticker starts when the timer runs
    // and stops when it pauses or ends.
    followService();
}

} // namespace pierlane
