/*
 * Builds the two preview windows over one in-memory history service, colours them, shows them and
 * keeps their stacking right. The constructor prepares the service from the sample and the
 * options; applicationDidFinishLaunching() then builds the library and the notch, which both read
 * that service. The order of the window list matters, because later code finds the library at
 * index 0 and the notch at index 1. Activation of the library comes in through the event filter
 * and goes out as a notification, while the notch's content calls back to bring the library
 * forward.
 */
#include "clipboard/preview/ClipboardManagerPreviewSession.h"

#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/AppearancePalette.h"
#include "widgets/kit/NativeTypography.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace pierlane {

namespace {

const QString darkOption = QStringLiteral("--dark");
const QString lightOption = QStringLiteral("--light");
const QString narrowOption = QStringLiteral("--narrow");
const QString emptyOption = QStringLiteral("--empty");
const QString welcomeOption = QStringLiteral("--welcome");

// The notch window's layout.
constexpr int previewStackSpacing = 14;
constexpr int stackPadding = 20;
// Space between the surface's edge and the pane: 24 + 384 + 24 makes the surface 432 wide and 12 +
// 164 + 20 makes it 196 high. That fits the 440 × 234 the stack padding leaves of the 480 × 274
// window.
constexpr int paneSide = 24;
constexpr int paneTop = 12;
constexpr int paneBottom = 20;
constexpr qreal paneRadius = 28;
constexpr int captionPoints = 9;
// The notch window sits this far left of the screen's middle and below its top.
constexpr int notchLeftOfMiddle = 240;
constexpr int notchBelowTop = 24;

// The black rounded surface the notch pane draws on.
class NotchSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The corners outside the rounded rectangle stay unpainted, so the window's background shows
    // there.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(rect()), paneRadius, paneRadius);
    }
};

} // namespace

// The bytes are UTF-8 because the ready line holds a "×". They go out by count, so a percent sign
// in the line is plain text, not a format.
void ClipboardManagerPreviewSession::printLine(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

ClipboardManagerPreviewSession::ClipboardManagerPreviewSession(SystemAppearance& appearance,
                                                               AppNotifications& notifications,
                                                               const QSet<QString>& options,
                                                               QList<ClipboardManagerItem> sample, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_appearance(appearance)
    , m_options(options)
{
    // The sample is a copy of the caller's list, so clearing it affects this run only. It has to
    // happen before the service takes the list over.
    if (options.contains(emptyOption))
        sample.clear();
    m_service = std::make_unique<ClipboardManagerService>(std::move(sample));
    // Both windows then show the history switched off, with the service's own status.
    if (options.contains(welcomeOption))
        m_service->disableHistory(std::nullopt);
}

// The windows have no parent, so the list is what owns them. The service is a member and is
// destroyed only after this body has run.
ClipboardManagerPreviewSession::~ClipboardManagerPreviewSession()
{
    // The windows show the service: they go first.
    for (QWidget* window : std::as_const(m_windows))
        delete window;
    m_windows.clear();
}

QString ClipboardManagerPreviewSession::readyLine()
{
    // The pane size is written out here and must follow paneWidth and paneHeight when they change.
    return QStringLiteral("Synthetic clipboard QA ready: library + 384×164 notch pane. Copy is simulated; no "
                          "persistence or networking.");
}

QPalette ClipboardManagerPreviewSession::palette(bool dark)
{
    return AppearancePalette::palette(dark);
}

// A second call does nothing once the windows exist.
void ClipboardManagerPreviewSession::applicationDidFinishLaunching()
{
    if (!m_windows.isEmpty())
        return;
    QWidget* library = buildLibrary();
    // The library has to go in first: openLibrary(), windowDidBecomeKey() and eventFilter() find
    // it by its position.
    m_windows.append(library);
    QWidget* notch = buildNotch();
    placeNotch(notch, library);
    m_windows.append(notch);
    // Runs after both windows are in the list, which it walks, and before they are shown, so they
    // first appear in the right colours.
    applyAppearance();
    // Without an option the windows follow the session's dark or light.
    if (!m_options.contains(darkOption) && !m_options.contains(lightOption))
        connect(&m_appearance, &SystemAppearance::settingsChanged, this,
                &ClipboardManagerPreviewSession::applyAppearance);

    library->show();
    library->raise();
    library->activateWindow();
    // In front, but the library stays the active window. A window manager
    // raises the library again when it gives it the focus, so the notch is
    // raised once more when that has happened.
    notch->show();
    notch->raise();
    // Used up by the library's next activation in eventFilter(); after that the stacking is left
    // to the user.
    m_raiseNotchOnActivation = true;
    printLine(readyLine());
}

QWidget* ClipboardManagerPreviewSession::buildLibrary()
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("PierLane.ClipboardPreview.Library"));
    window->setWindowTitle(QStringLiteral("Clipboard · Synthetic QA · No system clipboard access"));
    window->setMinimumSize(narrowLibraryWidth, libraryMinimumHeight);
    // The narrow width is also the minimum width, so "--narrow" opens the library as small as it
    // can get: 520 instead of 1080.
    window->resize(m_options.contains(narrowOption) ? narrowLibraryWidth : libraryWidth, libraryHeight);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view hears the library's activation as the real window's view does.
    ClipboardManagerViewEnvironment environment;
    environment.notifications = &m_notifications;
    environment.appearance = &m_appearance;
    layout->addWidget(new ClipboardManagerView(*m_service, std::nullopt, environment, window));
    // Only the library is watched; the notch's activation is not announced.
    window->installEventFilter(this);
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // On a free area of 1920 × 1080 at the origin the centre is (959, 539), so a 1080 × 580
        // window goes to (419, 249).
        window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    return window;
}

QWidget* ClipboardManagerPreviewSession::buildNotch()
{
    // With the customize hint the window gets just the title, close and minimize hints named here;
    // there is no maximize button, which suits the fixed size.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setObjectName(QStringLiteral("PierLane.ClipboardPreview.Notch"));
    window->setWindowTitle(QStringLiteral("Clipboard notch pane · Synthetic QA"));
    window->setFixedSize(notchWidth, notchHeight);
    // Shown in front of the library without taking the focus from it.
    window->setAttribute(Qt::WA_ShowWithoutActivating);

    auto* stack = new QVBoxLayout(window);
    stack->setSpacing(previewStackSpacing);
    stack->setContentsMargins(stackPadding, stackPadding, stackPadding, stackPadding);
    // This stretch and the one at the end share the spare height, which keeps the caption and the
    // surface in the middle.
    stack->addStretch();

    auto* caption = new QLabel(QStringLiteral("SYNTHETIC FIXTURES · NO CLIPBOARD / HISTORY / NETWORK"), window);
    caption->setObjectName(QStringLiteral("PierLane.ClipboardPreview.Caption"));
    caption->setFont(NativeTypography::sized(caption->font(), captionPoints, QFont::Medium));
    caption->setAlignment(Qt::AlignCenter);
    // A palette role rather than a fixed colour, so the caption changes with the window's palette
    // in applyAppearance().
    caption->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(caption, 0, Qt::AlignHCenter);

    auto* surface = new NotchSurface(window);
    surface->setObjectName(QStringLiteral("PierLane.ClipboardPreview.Surface"));
    auto* inset = new QVBoxLayout(surface);
    inset->setContentsMargins(paneSide, paneTop, paneSide, paneBottom);
    // A guarded pointer: if the callback runs after the session has gone, it does nothing.
    QPointer<ClipboardManagerPreviewSession> session(this);
    auto* content = new NotchClipboardContent(
        *m_service, false, {}, [] {},
        [session] {
            if (session)
                session->openLibrary();
        },
        surface);
    content->setLive(true);
    content->setFixedSize(paneWidth, paneHeight);
    inset->addWidget(content);
    stack->addWidget(surface, 0, Qt::AlignHCenter);
    stack->addStretch();
    return window;
}

void ClipboardManagerPreviewSession::placeNotch(QWidget* notch, QWidget* library) const
{
    // The library's screen is preferred, so that both windows open on the same monitor.
    QScreen* screen = library->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // No screen at all: the window stays where it was made.
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The offset of 240 is half the notch window's width. On an area 1920 wide starting at 0 the
    // left edge is 960 - 240 = 720 and the right edge 1200, which centres it.
    notch->move(available.x() + available.width() / 2 - notchLeftOfMiddle, available.y() + notchBelowTop);
}

void ClipboardManagerPreviewSession::applyAppearance()
{
    // "--dark" wins when both options are given; the session's appearance is asked only when
    // neither is.
    const bool dark = m_options.contains(darkOption)    ? true
                      : m_options.contains(lightOption) ? false
                                                        : m_appearance.dark();
    const QPalette colours = palette(dark);
    for (QWidget* window : std::as_const(m_windows)) {
        window->setPalette(colours);
        window->setAutoFillBackground(true);
    }
}

// Closing the library only hides it, as it is not set to be deleted on close, so show() can bring
// it back.
void ClipboardManagerPreviewSession::openLibrary()
{
    if (m_windows.isEmpty())
        return;
    QWidget* library = m_windows.first();
    library->show();
    library->raise();
    library->activateWindow();
}

void ClipboardManagerPreviewSession::windowDidBecomeKey(QWidget* window)
{
    // The empty check comes before first(), which needs a non-empty list.
    if (!window || m_windows.isEmpty() || window != m_windows.first())
        return;
    m_notifications.post(NotificationName::clipboardManagerBecameKey, QVariant::fromValue(window));
}

bool ClipboardManagerPreviewSession::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        if (m_raiseNotchOnActivation && m_windows.size() > 1 && watched == m_windows.first()) {
            // Cleared before the raise, so an activation that follows from it does not raise the
            // notch again.
            m_raiseNotchOnActivation = false;
            m_windows.at(1)->raise();
        }
        windowDidBecomeKey(static_cast<QWidget*>(watched));
    }
    // The event is only observed, and the window still handles it itself.
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
