#pragma once

// The floating music player: a header of three buttons (close, show or hide
// the lyrics, return the music to the notch), the notch's music tab as the
// body (without its "Lyrics in dock" and detach actions), and, while the
// lyrics area is open, the synchronised lyrics below it. The embedded tab is
// live only while the player is live and not a preview. Escape closes the
// player like the close button.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pierlane {

class AppNotifications;
class DetachedMusicLyricsView;
class DetachedMusicPresentation;
class LyricsService;
class NotchMusicContent;
class NotchPressFeedback;
class NowPlayingService;
class SystemAppearance;

// A header button: a symbol in white with the notch's press and hover
// feedback.
class DetachedMusicHeaderButton : public QAbstractButton {
    Q_OBJECT

public:
    DetachedMusicHeaderButton(const QString& symbol, int symbolSize, QSize frame, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    int symbolSize() const { return m_symbolSize; }
    // The symbol's white opacity.
    double inkOpacity() const { return m_inkOpacity; }
    void setInkOpacity(double opacity);
    // Reduce Motion and Increase Contrast of the press style's feedback come
    // from `appearance`, which outlives the button.
    void setAppearance(SystemAppearance* appearance);
    // The eased hover and press feedback as drawn now.
    const NotchPressFeedback& feedback() const { return *m_feedback; }
    // As drawn now: the press style's opacity (before the ink's own) and its
    // contrast border (none without Increase Contrast).
    double currentOpacity() const;
    std::optional<double> currentBorderOpacity() const;

    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_symbol;
    int m_symbolSize = 12;
    QSize m_frame;
    double m_inkOpacity = 1.0;
    bool m_hovered = false;
    NotchPressFeedback* m_feedback;
};

class DetachedMusicView : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int horizontalMargin = 20;
    static constexpr int verticalMargin = 16;
    static constexpr int lyricsTopPadding = 12;
    static constexpr double dimmedOpacity = 0.65;

    static QString closeHelp() { return QStringLiteral("Close player"); }
    static QString showLyricsHelp() { return QStringLiteral("Show lyrics"); }
    static QString hideLyricsHelp() { return QStringLiteral("Hide lyrics"); }
    static QString returnHelp() { return QStringLiteral("Return to notch"); }
    static QString lyricsIdentifier() { return QStringLiteral("DetachedMusic.Lyrics"); }
    static QString returnIdentifier() { return QStringLiteral("DetachedMusic.Return"); }

    // Follows the Reduce Motion and Reduce Transparency of `appearance`,
    // which outlives the view. The lyrics view it opens hears the program's
    // notices on `notifications`.
    DetachedMusicView(SystemAppearance& appearance, NowPlayingService* service, LyricsService* lyrics,
                      AppNotifications& notifications, DetachedMusicPresentation* presentation,
                      std::function<void()> returnToNotch, std::function<void()> close,
                      std::function<void()> toggleLyrics, bool preview, QWidget* parent = nullptr);
    ~DetachedMusicView() override;

    DetachedMusicHeaderButton* closeButton() const { return m_close; }
    DetachedMusicHeaderButton* lyricsButton() const { return m_lyricsButton; }
    DetachedMusicHeaderButton* returnButton() const { return m_return; }
    NotchMusicContent* musicContent() const { return m_music; }
    // Present only while the lyrics area is open.
    DetachedMusicLyricsView* lyricsView() const { return m_lyricsView; }
    bool isPreview() const { return m_preview; }
    // The live flag handed to the embedded views.
    bool contentLive() const;

    // The height the music tab keeps when the lyrics area opens below it: the
    // body of the lyrics-closed panel.
    static int musicBodyHeight();

    // Whether the system saves power now; the lyrics clock slows down then.
    // Read by each lyrics area as it opens and at every clock start.
    std::function<bool()> lowPowerMode;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateLyrics();
    void updateLive();

    SystemAppearance& m_appearance;
    QPointer<NowPlayingService> m_service;
    QPointer<LyricsService> m_lyrics;
    AppNotifications& m_notifications;
    QPointer<DetachedMusicPresentation> m_presentation;
    std::function<void()> m_returnToNotch;
    std::function<void()> m_closeAction;
    std::function<void()> m_toggleLyrics;
    bool m_preview = false;

    QVBoxLayout* m_layout = nullptr;
    DetachedMusicHeaderButton* m_close = nullptr;
    DetachedMusicHeaderButton* m_lyricsButton = nullptr;
    DetachedMusicHeaderButton* m_return = nullptr;
    NotchMusicContent* m_music = nullptr;
    DetachedMusicLyricsView* m_lyricsView = nullptr;
    QWidget* m_lyricsHolder = nullptr;
};

} // namespace pierlane
