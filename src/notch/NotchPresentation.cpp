/*
 * Stores the notch state and works out its fade and growth ratios from it on demand. The setters
 * share one template that writes a field and then emits the common signal. That signal does not
 * say which field changed, and a writer that sets several fields causes one signal for each, so
 * listeners can see new values mixed with old ones in between. The reveal ratio feeds both the
 * header height and the background opacity.
 */
#include "notch/NotchPresentation.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Limits a ratio to 0 ... 1; a ratio that is not a number counts as 0.
qreal clampedPresentationRatio(qreal ratio)
{
    // std::clamp would hand a NaN back, because its comparisons with one are false. A 0 / 0 arises
    // when the expanded and resting heights are equal and the outline has that height too.
    if (std::isnan(ratio))
        return 0;
    return std::clamp(ratio, qreal(0), qreal(1));
}

} // namespace

NotchPresentation::NotchPresentation(QObject* parent)
    : QObject(parent)
{
}

template <typename T> void NotchPresentation::assign(T& field, const T& value)
{
    // Stored before the signal, so that a directly connected slot already reads the new value.
    field = value;
    emit changed();
}

void NotchPresentation::setExpanded(bool value) { assign(m_expanded, value); }
void NotchPresentation::setContentVisible(bool value) { assign(m_contentVisible, value); }
void NotchPresentation::setIsAnimating(bool value) { assign(m_isAnimating, value); }
void NotchPresentation::setHeaderHeight(qreal value) { assign(m_headerHeight, value); }
void NotchPresentation::setSize(const QSizeF& value) { assign(m_size, value); }
void NotchPresentation::setContentWidth(qreal value) { assign(m_contentWidth, value); }
void NotchPresentation::setContentHeight(qreal value) { assign(m_contentHeight, value); }
void NotchPresentation::setCompactWidth(qreal value) { assign(m_compactWidth, value); }
void NotchPresentation::setIdleWidth(qreal value) { assign(m_idleWidth, value); }
void NotchPresentation::setPlaybackWidth(qreal value) { assign(m_playbackWidth, value); }
void NotchPresentation::setCompactHeaderHeight(qreal value) { assign(m_compactHeaderHeight, value); }
void NotchPresentation::setCutoutWidth(qreal value) { assign(m_cutoutWidth, value); }
void NotchPresentation::setShowsActivity(bool value) { assign(m_showsActivity, value); }
void NotchPresentation::setRecordingBusy(bool value) { assign(m_recordingBusy, value); }
void NotchPresentation::setHovered(bool value) { assign(m_hovered, value); }
void NotchPresentation::setActivity(NotchActivity value) { assign(m_activity, value); }
void NotchPresentation::setDragTargeted(bool value) { assign(m_dragTargeted, value); }
void NotchPresentation::setCopied(bool value) { assign(m_copied, value); }
void NotchPresentation::setFeedbackTitle(const QString& value) { assign(m_feedbackTitle, value); }
void NotchPresentation::setFeedbackSymbol(const QString& value) { assign(m_feedbackSymbol, value); }
void NotchPresentation::setAudioFeedback(const std::optional<NotchAudioFeedback>& value)
{
    assign(m_audioFeedback, value);
}

qreal NotchPresentation::revealProgress() const
{
    if (!m_contentVisible && !m_expanded)
        return 0;
    // With the default heights the divisor is 28 + 196 - 28 = 196, so an outline 126 px high gives
    // 98 / 196 = 0.5.
    return clampedPresentationRatio((m_size.height() - m_compactHeaderHeight)
                                    / (m_headerHeight + m_contentHeight - m_compactHeaderHeight));
}

qreal NotchPresentation::displayedHeaderHeight() const
{
    return m_compactHeaderHeight + revealProgress() * (m_headerHeight - m_compactHeaderHeight);
}

qreal NotchPresentation::playbackProgress() const
{
    const qreal span = m_playbackWidth - m_idleWidth;
    // The default span is 156 - 84 = 72, so a width of 120 gives 0.5. Without a positive span
    // there is no growth to measure, and the activity flag alone decides.
    if (span > 0)
        return clampedPresentationRatio((m_size.width() - m_idleWidth) / span);
    return m_showsActivity ? 1 : 0;
}

qreal NotchPresentation::displayedCompactWidth() const
{
    // The idle width is applied last and therefore wins. With the defaults an outline 60 px wide
    // gives 84, 120 gives 120 and 432 stops at 156.
    return std::max(m_idleWidth, std::min(m_size.width(), std::max(m_compactWidth, m_playbackWidth)));
}

qreal NotchPresentation::backgroundVisibility() const
{
    if (!(m_cutoutWidth > 0) || m_showsActivity || m_dragTargeted)
        return 1;
    return std::max(clampedPresentationRatio(8 * revealProgress()),
                    clampedPresentationRatio((m_size.width() - m_compactWidth) / 24));
}

bool NotchPresentation::acceptsHardwareFeedback() const
{
    return !m_expanded && !m_contentVisible && !m_dragTargeted && (!m_isAnimating || m_audioFeedback.has_value());
}

} // namespace pierlane
