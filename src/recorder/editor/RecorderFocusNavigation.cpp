/*
 * Shows a row of buttons for the focus moments found in the editor's motion track and moves the
 * playhead to the one clicked. Each change of the model runs followEditor(), which computes the
 * moments again only for a different track, rebuilds the buttons only for different moments, and
 * then updates which are enabled. m_moments and m_buttons run in parallel, so one index serves
 * both.
 */
#include "recorder/editor/RecorderFocusNavigation.h"

#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingFocusMoments.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace pierlane {

namespace {

// Shared by the scroll area and the buttons, so that a button fills the strip's height exactly.
constexpr int buttonHeight = 28;
constexpr int buttonSideMargin = 9;

} // namespace

RecorderFocusNavigation::RecorderFocusNavigation(VideoEditModel& editor, SystemAppearance& appearance,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_appearance(appearance)
{
    setFont(RecorderStyle::caption());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(10);

    m_icon = new PierLaneIcon(QStringLiteral("cursorarrow.motionlines"), 14, this);
    QPalette iconPalette = m_icon->palette();
    iconPalette.setColor(QPalette::WindowText, RecorderStyle::selection());
    m_icon->setPalette(iconPalette);
    m_title = new QLabel(QStringLiteral("Recorded focus"), this);
    m_title->setFont(RecorderStyle::caption());
    m_title->setForegroundRole(QPalette::PlaceholderText);

    // The moments scroll sideways in a narrow window, with no bar showing.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip widens to the viewport when the buttons need less room, and the stretch at its end
    // takes up the rest.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFixedHeight(buttonHeight);
    auto* strip = new QWidget(m_scroll);
    strip->setAutoFillBackground(false);
    m_buttonRow = new QHBoxLayout(strip);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(6);
    // rebuildButtons() relies on this stretch being the last item. With two buttons in the row
    // count() is 3, so the next button goes in at index 2, just before it.
    m_buttonRow->addStretch(1);
    m_scroll->setWidget(strip);

    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_scroll, 1, Qt::AlignVCenter);

    connect(&m_editor, &VideoEditModel::changed, this, &RecorderFocusNavigation::followEditor);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
    // Hidden until a path yields a moment; the current path at once, then
    // every change.
    setVisible(false);
    followEditor();
}

RecorderFocusNavigation::~RecorderFocusNavigation() = default;

RecorderCaptureQuietButton* RecorderFocusNavigation::momentButton(std::size_t index) const
{
    // An index past the last moment gives null, so callers need not know how many there are.
    return index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QString RecorderFocusNavigation::helpText(double time)
{
    return QStringLiteral("Preview the recorded focus at ") + RecorderStyle::timecode(time);
}

QString RecorderFocusNavigation::accessibleLabel(double time)
{
    return QStringLiteral("Preview recorded focus at ") + RecorderStyle::timecode(time);
}

void RecorderFocusNavigation::followEditor()
{
    const std::optional<RecordingMotionTrack>& track = m_editor.motionTrack();
    // The moments change only with the path; every other change of the
    // editor (the playhead while playing, most often) only re-enables.
    if (track != m_seenTrack) {
        // A copy is kept, so the next call compares contents with what was last seen.
        m_seenTrack = track;
        // Stays empty without a track, so losing the track removes the buttons and hides the bar.
        std::vector<double> moments;
        if (track)
            moments = RecordingFocusMoments::times(*track, momentLimit);
        // A different track may give the same moments; the buttons then stay, along with any click
        // or focus on them.
        if (moments != m_moments) {
            m_moments = std::move(moments);
            rebuildButtons();
        }
    }
    // Runs even when the track is unchanged, because the busy state and the trim may have changed,
    // and after a rebuild it sets the state of the new buttons.
    refreshEnabled();
}

void RecorderFocusNavigation::rebuildButtons()
{
    // A new path may come while one of these buttons is still in its click.
    for (RecorderCaptureQuietButton* button : m_buttons) {
        // Deletion waits for the event loop and the old button stays in the row until then; hiding
        // it frees its space at once for the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    QWidget* strip = m_scroll->widget();
    for (const double time : m_moments) {
        auto* button = new RecorderCaptureQuietButton(m_appearance, RecorderStyle::rulerTime(time), strip);
        button->setFont(RecorderStyle::caption());
        button->setContentsMargins(buttonSideMargin, 0, buttonSideMargin, 0);
        button->setFixedHeight(buttonHeight);
        button->setToolTip(helpText(time));
        button->setAccessibleName(accessibleLabel(time));
        // The time is captured by value, so the click does not depend on m_moments, which a later
        // track may replace.
        connect(button, &QAbstractButton::clicked, this, [this, time] { jump(time); });
        // Before the closing stretch, so the buttons stay at the leading edge.
        m_buttonRow->insertWidget(m_buttonRow->count() - 1, button, 0, Qt::AlignVCenter);
        m_buttons.push_back(button);
    }
    setVisible(!m_moments.empty());
}

// Both ends of the trim count as inside. With a trim from 2.0 to 5.0, a moment at 2.0 is enabled
// while those at 1.5 and 6.0 are not; while the model is busy none is.
void RecorderFocusNavigation::refreshEnabled()
{
    const bool busy = m_editor.isBusy();
    const double start = m_editor.trimStart();
    const double end = m_editor.trimEnd();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const double time = m_moments[i];
        m_buttons[i]->setEnabled(!busy && start <= time && time <= end);
    }
}

void RecorderFocusNavigation::jump(double time)
{
    // Paused before the seek, so that playback does not run on from the chosen moment.
    m_editor.pause();
    m_editor.seek(time, false);
}

void RecorderFocusNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = m_appearance.dark();
    // The background goes first, since it covers the whole bar and would hide the hairline.
    painter.fillRect(rect(), RecorderStyle::chrome().resolve(dark));
    // The hairline along the top edge, half a point high.
    painter.fillRect(QRectF(0, 0, width(), 0.5), RecorderStyle::hairline(dark));
}

} // namespace pierlane
