#pragma once

// The one observable state between the notch controller, which writes it,
// and the notch views, which draw every frame from it. Besides the stored
// fields it derives the values that turn the animated outline size into fade
// and grow progressions; those are computed on every read so that they can
// never disagree with the size the animator has just written.
//
// Every assignment is announced through `changed`, also one that stores an
// equal value; writers therefore assign only when a value really changes.
// Lengths are device-independent pixels.

#include "dock/model/NotchActivity.h"
#include "music/NotchAudioFeedback.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pierlane {

class NotchPresentation final : public QObject {
    Q_OBJECT

public:
    explicit NotchPresentation(QObject* parent = nullptr);

    // The notch is open (the tabbed surface is requested).
    bool expanded() const { return m_expanded; }
    void setExpanded(bool value);
    // The expanded content is mounted: while expanded, and after a collapse
    // until the shrinking animation has finished.
    bool contentVisible() const { return m_contentVisible; }
    void setContentVisible(bool value);
    // A frame animation of the panel is running.
    bool isAnimating() const { return m_isAnimating; }
    void setIsAnimating(bool value);
    // Height of the expanded notch's header band (over the camera cutout).
    qreal headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(qreal value);
    // Current size of the outline; follows the frame animation.
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& value);
    // Width of the expanded notch, and its height below the header.
    qreal contentWidth() const { return m_contentWidth; }
    void setContentWidth(qreal value);
    qreal contentHeight() const { return m_contentHeight; }
    void setContentHeight(qreal value);
    // Width of the resting outline as resolved now (with side content when
    // shown), without side content, and with side content.
    qreal compactWidth() const { return m_compactWidth; }
    void setCompactWidth(qreal value);
    qreal idleWidth() const { return m_idleWidth; }
    void setIdleWidth(qreal value);
    qreal playbackWidth() const { return m_playbackWidth; }
    void setPlaybackWidth(qreal value);
    // Height of the resting outline.
    qreal compactHeaderHeight() const { return m_compactHeaderHeight; }
    void setCompactHeaderHeight(qreal value);
    // Width of the display's camera housing; 0 without one.
    qreal cutoutWidth() const { return m_cutoutWidth; }
    void setCutoutWidth(qreal value);
    // Side content is shown beside the cutout at rest.
    bool showsActivity() const { return m_showsActivity; }
    void setShowsActivity(bool value);
    // The shared recording session is busy.
    bool recordingBusy() const { return m_recordingBusy; }
    void setRecordingBusy(bool value);
    // The pointer is over the notch.
    bool hovered() const { return m_hovered; }
    void setHovered(bool value);
    // The tab in front; the only field the views write (when the user picks
    // a tab).
    NotchActivity activity() const { return m_activity; }
    void setActivity(NotchActivity value);
    // A file drag is over the notch.
    bool dragTargeted() const { return m_dragTargeted; }
    void setDragTargeted(bool value);
    // A transient feedback is shown in the header, with its text and symbol.
    bool copied() const { return m_copied; }
    void setCopied(bool value);
    QString feedbackTitle() const { return m_feedbackTitle; }
    void setFeedbackTitle(const QString& value);
    QString feedbackSymbol() const { return m_feedbackSymbol; }
    void setFeedbackSymbol(const QString& value);
    // A volume, brightness or output feedback shown together with `copied`.
    const std::optional<NotchAudioFeedback>& audioFeedback() const { return m_audioFeedback; }
    void setAudioFeedback(const std::optional<NotchAudioFeedback>& value);

    // ---- Derived on every read ----

    // How far the outline has grown from its resting height towards its
    // expanded height, 0 to 1; 0 while neither expanded nor content visible.
    qreal revealProgress() const;
    // The header height drawn now, between the resting and expanded ones.
    qreal displayedHeaderHeight() const;
    // How far the resting outline has widened for side content, 0 to 1.
    qreal playbackProgress() const;
    // The width the side content is laid out at: never narrower than the
    // bare outline, never wider than the outline drawn now.
    qreal displayedCompactWidth() const;
    // Opacity of the glass behind the outline, 0 to 1. Over a real camera
    // housing at rest it is transparent (the housing is the notch); it fades
    // in over the first eighth of the opening or the first 24 px of extra
    // width, whichever comes first.
    qreal backgroundVisibility() const;
    // Whether a volume, brightness or output change may be shown now. A
    // feedback already on screen may be replaced while the outline animates;
    // a new one does not interrupt another animation.
    bool acceptsHardwareFeedback() const;

signals:
    // Any field was assigned.
    void changed();

private:
    template <typename T> void assign(T& field, const T& value);

    bool m_expanded = false;
    bool m_contentVisible = false;
    bool m_isAnimating = false;
    qreal m_headerHeight = 28;
    QSizeF m_size{84, 28};
    qreal m_contentWidth = 432;
    qreal m_contentHeight = 196;
    qreal m_compactWidth = 84;
    qreal m_idleWidth = 84;
    qreal m_playbackWidth = 156;
    qreal m_compactHeaderHeight = 28;
    qreal m_cutoutWidth = 0;
    bool m_showsActivity = false;
    bool m_recordingBusy = false;
    bool m_hovered = false;
    NotchActivity m_activity = NotchActivity::home;
    bool m_dragTargeted = false;
    bool m_copied = false;
    QString m_feedbackTitle = QStringLiteral("Copied");
    QString m_feedbackSymbol = QStringLiteral("checkmark");
    std::optional<NotchAudioFeedback> m_audioFeedback;
};

} // namespace pierlane
