/*
 * Builds the floating player as a column of header buttons, embedded music tab and, on demand, a
 * lyrics area. Clicks and Escape run callbacks given to the constructor and change no layout here;
 * the view reacts when the presentation object signals a new lyrics or live flag. updateLyrics
 * then creates or removes the lyrics area, while updateLive, which also follows the appearance
 * settings, passes state to the embedded views. The header buttons track hover themselves and feed
 * it, with the pressed state, to a feedback object whose values are read at paint time.
 */
#include "notch/DetachedMusicView.h"

#include "music/views/DetachedMusicLyricsView.h"
#include "music/DetachedMusicPlacement.h"
#include "music/DetachedMusicPresentation.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "notch/NotchMusicContent.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

// ---- Header button ----

DetachedMusicHeaderButton::DetachedMusicHeaderButton(const QString& symbol, int symbolSize, QSize frame,
                                                     QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_frame(frame)
    , m_feedback(new NotchPressFeedback(*this))
{
    setFixedSize(frame);
    // Clicking a header button leaves the keyboard focus where it was, and Tab skips the button.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    for (auto signal : {&QAbstractButton::pressed, &QAbstractButton::released})
        connect(this, signal, this, [this] { m_feedback->follow(m_hovered, isDown()); });
}

void DetachedMusicHeaderButton::setAppearance(SystemAppearance* appearance)
{
    m_feedback->setAppearance(appearance);
}

void DetachedMusicHeaderButton::setInkOpacity(double opacity)
{
    // updateLyrics sets the opacity on every call, so an unchanged value must not cost a repaint.
    if (opacity == m_inkOpacity)
        return;
    m_inkOpacity = opacity;
    update();
}

void DetachedMusicHeaderButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_feedback->follow(m_hovered, isDown());
    QAbstractButton::enterEvent(event);
}

void DetachedMusicHeaderButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_feedback->follow(m_hovered, isDown());
    QAbstractButton::leaveEvent(event);
}

void DetachedMusicHeaderButton::changeEvent(QEvent* event)
{
    // A change of the enabled state alters neither hover nor press, so no other handler would make
    // the feedback look again.
    if (event->type() == QEvent::EnabledChange)
        m_feedback->follow(m_hovered, isDown());
    QAbstractButton::changeEvent(event);
}

void DetachedMusicHeaderButton::hideEvent(QHideEvent* event)
{
    // A button that comes back does not start in the hover state.
    m_hovered = false;
    m_feedback->reset();
    QAbstractButton::hideEvent(event);
}

void DetachedMusicHeaderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The scale goes on the painter before anything is drawn, so surface, symbol and border grow
    // or shrink together.
    m_feedback->applyScale(painter, box);
    NotchPressStyle::paintSurface(painter, box, m_feedback->surfaceOpacity());
    // The hover's brightness is added to each channel of the ink, as it is
    // to the companion controls' labels; pressed and disabled dim as the
    // notch's other small controls do.
    QColor ink = WidgetStyle::brightened(QColor(Qt::white), m_feedback->brightness());
    // The two opacities multiply: ink at 0.65 under a feedback opacity of 0.5 is drawn at 0.325.
    // The alpha is set last, on the brightened colour.
    ink.setAlphaF(float(m_inkOpacity * currentOpacity()));
    SymbolCatalog::paint(painter, box, m_symbol, m_symbolSize, ink);
    NotchPressStyle::paintBorder(painter, box, currentBorderOpacity());
}

double DetachedMusicHeaderButton::currentOpacity() const
{
    return m_feedback->opacity();
}

std::optional<double> DetachedMusicHeaderButton::currentBorderOpacity() const
{
    return m_feedback->borderOpacity();
}

// ---- The player ----

DetachedMusicView::DetachedMusicView(SystemAppearance& appearance, NowPlayingService* service, LyricsService* lyrics,
                                     AppNotifications& notifications, DetachedMusicPresentation* presentation,
                                     std::function<void()> returnToNotch, std::function<void()> close,
                                     std::function<void()> toggleLyrics, bool preview, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_service(service)
    , m_lyrics(lyrics)
    , m_notifications(notifications)
    , m_presentation(presentation)
    , m_returnToNotch(std::move(returnToNotch))
    , m_closeAction(std::move(close))
    , m_toggleLyrics(std::move(toggleLyrics))
    , m_preview(preview)
{
    setObjectName(QStringLiteral("DetachedMusic.Player"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a focus policy the view could not take focus by click or Tab, which keyPressEvent
    // relies on for Escape.
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    setPalette(palette);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    m_layout->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    m_close = new DetachedMusicHeaderButton(QStringLiteral("xmark"), 11, QSize(26, 26), this);
    m_close->setToolTip(closeHelp());
    m_close->setAccessibleName(closeHelp());
    // Gets no tooltip or accessible name here because both depend on the lyrics state;
    // updateLyrics sets them before the constructor ends.
    m_lyricsButton = new DetachedMusicHeaderButton(QStringLiteral("quote.bubble"), 13, QSize(28, 26), this);
    m_lyricsButton->setObjectName(lyricsIdentifier());
    m_return = new DetachedMusicHeaderButton(QStringLiteral("arrow.up.to.line"), 12, QSize(26, 26), this);
    m_return->setObjectName(returnIdentifier());
    for (DetachedMusicHeaderButton* button : {m_close, m_lyricsButton, m_return})
        button->setAppearance(&m_appearance);
    m_return->setToolTip(returnHelp());
    m_return->setAccessibleName(returnHelp());
    header->addWidget(m_close);
    header->addStretch(1);
    header->addWidget(m_lyricsButton);
    header->addWidget(m_return);
    m_layout->addLayout(header);

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
    });
    connect(m_lyricsButton, &QAbstractButton::clicked, this, [this] {
        if (m_toggleLyrics)
            m_toggleLyrics();
    });
    connect(m_return, &QAbstractButton::clicked, this, [this] {
        if (m_returnToNotch)
            m_returnToNotch();
    });

    m_music = new NotchMusicContent(service, preview, std::nullopt, QImage(), {}, {}, this);
    m_layout->addWidget(m_music, 1);
    m_layout->addStretch(0);

    // Without a presentation the view still works as a static player: lyrics stay closed and
    // contentLive stays false.
    if (presentation) {
        connect(presentation, &DetachedMusicPresentation::lyricsExpandedChanged, this, &DetachedMusicView::updateLyrics);
        connect(presentation, &DetachedMusicPresentation::liveChanged, this, &DetachedMusicView::updateLive);
    }
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &DetachedMusicView::updateLive);
    // The signals report only later changes, so the current state is applied once by hand. This
    // has to come after the lyrics button and the music tab exist, since both functions use them
    // unchecked.
    updateLyrics();
    updateLive();
}

DetachedMusicView::~DetachedMusicView() = default;

// Subtracts both vertical margins, the 26 high header row and one spacing, 66 in total, so a
// collapsed height of 200 would give 134. The 26 repeats the button height set in the constructor;
// change them together.
int DetachedMusicView::musicBodyHeight()
{
    return int(DetachedMusicPlacement::collapsedHeight) - 2 * verticalMargin - 26 - spacing;
}

bool DetachedMusicView::contentLive() const
{
    return m_presentation && m_presentation->live() && !m_preview;
}

// The holder's existence records whether the area is open, so a repeated call with the same state
// only refreshes the button.
void DetachedMusicView::updateLyrics()
{
    const bool expanded = m_presentation && m_presentation->lyricsExpanded();
    m_lyricsButton->setInkOpacity(expanded ? 1.0 : dimmedOpacity);
    m_lyricsButton->setToolTip(expanded ? hideLyricsHelp() : showLyricsHelp());
    m_lyricsButton->setAccessibleName(expanded ? hideLyricsHelp() : showLyricsHelp());
    if (expanded && !m_lyricsHolder) {
        // The music tab keeps the height it had in the short panel; the
        // lyrics take the rest.
        m_music->setFixedHeight(musicBodyHeight());
        m_lyricsHolder = new QWidget(this);
        m_lyricsHolder->setObjectName(QStringLiteral("DetachedMusic.LyricsHolder"));
        auto* holderLayout = new QVBoxLayout(m_lyricsHolder);
        holderLayout->setContentsMargins(0, lyricsTopPadding, 0, 0);
        // Opening the area does not run updateLive, so the new view gets its live flag here and
        // Reduce Motion just below.
        m_lyricsView = new DetachedMusicLyricsView(m_service, m_lyrics, m_notifications, contentLive(), m_lyricsHolder);
        m_lyricsView->setReduceMotion(m_appearance.reduceMotion());
        // Looks up the view's own lowPowerMode at each call, so a function assigned later still
        // counts. An unset function, or a view already destroyed, answers false.
        m_lyricsView->lowPowerMode = [self = QPointer<DetachedMusicView>(this)] {
            return self && self->lowPowerMode && self->lowPowerMode();
        };
        holderLayout->addWidget(m_lyricsView);
        // The header is item 0 and the music tab item 1, so the holder lands at 2, ahead of the
        // trailing stretch. It takes stretch 1 as the tab drops to 0, which sends all spare height
        // to the lyrics.
        m_layout->insertWidget(m_layout->indexOf(m_music) + 1, m_lyricsHolder, 1);
        m_layout->setStretchFactor(m_music, 0);
    } else if (!expanded && m_lyricsHolder) {
        m_layout->removeWidget(m_lyricsHolder);
        // Deletion waits for the event loop, so the holder is hidden now or it would stay visible
        // until then.
        m_lyricsHolder->hide();
        m_lyricsHolder->deleteLater();
        // Both pointers are cleared at once: updateLive must not reach the view awaiting deletion,
        // and a quick reopening must build a new area. The lyrics view dies with the holder, its
        // parent.
        m_lyricsHolder = nullptr;
        m_lyricsView = nullptr;
        // setFixedHeight set both minimum and maximum, so both are lifted before the tab can fill
        // the panel again.
        m_music->setMinimumHeight(0);
        m_music->setMaximumHeight(QWIDGETSIZE_MAX);
        m_layout->setStretchFactor(m_music, 1);
    }
}

void DetachedMusicView::updateLive()
{
    const AppearanceSettings& settings = m_appearance.settings();
    WidgetEnvironment environment;
    // Dark appearance is fixed whatever the system uses, matching the white text palette; the
    // other values follow the current settings.
    environment.widgetLive = contentLive();
    environment.darkAppearance = true;
    environment.darkDockSurface = true;
    environment.reduceMotion = settings.reduceMotion;
    environment.reduceTransparency = settings.reduceTransparency;
    environment.increaseContrast = settings.increaseContrast;
    m_music->setEnvironment(environment);
    if (m_lyricsView) {
        m_lyricsView->setLive(contentLive());
        m_lyricsView->setReduceMotion(settings.reduceMotion);
    }
}

void DetachedMusicView::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held goes to the base class. Plain Escape is consumed even when no
    // close callback was given.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_closeAction)
            m_closeAction();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pierlane
