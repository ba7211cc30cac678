#include "tools/ocr/views/OCRWindowController.h"

#include "platform/AppNotifications.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SessionState.h"
#include "tools/ocr/OCRModel.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace pierlane {

namespace {

// How long a withdrawn window may take to leave the screen, and the frame a
// compositor or window manager may still show it in after it is unmapped.
constexpr int withdrawalLimitMs = 1000;
constexpr int withdrawalPollMs = 10;
constexpr int lastFrameMs = 50;

} // namespace

// The window: closing it stops its work, and it is kept for the next show.
class OCRWindowController::Window : public QWidget {
public:
    explicit Window(OCRWindowController& controller)
        : m_controller(controller)
    {
        setWindowTitle(QStringLiteral("Extract Text"));
        // The tool windows are always dark, whatever the desktop's scheme.
        QPalette dark = palette();
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::WindowText, Qt::white);
        setPalette(dark);
        setAutoFillBackground(true);
        setMinimumSize(540, 440);
        resize(800, 560);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_controller.windowWillClose();
        QWidget::closeEvent(event);
    }

private:
    OCRWindowController& m_controller;
};

OCRWindowController::OCRWindowController(OCRModel& model, Environment environment, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_environment(std::move(environment))
{
    const QPointer<OCRWindowController> self(this);
    m_model.setOnCaptureFinished([self] {
        if (self)
            self->captureFinished();
    });
    m_model.setBeforeCapture([self](OCRModel::Ready ready) {
        if (self)
            self->whenWithdrawn(std::move(ready));
        else
            ready();
    });
    if (SessionState* session = m_environment.session) {
        connect(session, &SessionState::conditionsChanged, this, &OCRWindowController::sessionChanged);
        connect(session, &SessionState::willSleep, this, &OCRWindowController::cancelLater);
    }
    // The mode as it is now counts as a change.
    if (presentationMode())
        cancelLater();
}

OCRWindowController::~OCRWindowController()
{
    m_model.setOnCaptureFinished(nullptr);
    m_model.setBeforeCapture(nullptr);
}

QWidget* OCRWindowController::window() const
{
    return m_window.get();
}

bool OCRWindowController::presentationMode() const
{
    return m_environment.presentationMode && m_environment.presentationMode();
}

void OCRWindowController::presentationModeChanged(bool on)
{
    if (on)
        cancelLater();
}

void OCRWindowController::sessionChanged(const SessionConditions& conditions)
{
    if (conditions.sleeping || conditions.displayAsleep || !conditions.sessionActive || conditions.locked)
        cancelLater();
}

void OCRWindowController::cancelLater()
{
    QMetaObject::invokeMethod(this, &OCRWindowController::cancelCapture, Qt::QueuedConnection);
}

void OCRWindowController::cancelCapture()
{
    m_shortcutClipboardChange.reset();
    m_restoreAfterCapture = false;
    if (m_model.isCapturing())
        m_model.cancel();
}

void OCRWindowController::show()
{
    if (presentationMode())
        return;
    if (m_model.isCapturing())
        cancelCapture();
    if (!m_window) {
        m_window = std::make_unique<Window>(*this);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        if (m_environment.makeContent) {
            const QPointer<OCRWindowController> self(this);
            if (QWidget* content = m_environment.makeContent(m_model, [self] {
                    if (self)
                        self->captureRegion();
                }))
                layout->addWidget(content);
        }
        if (m_environment.registerWindow)
            m_environment.registerWindow(m_window.get());
        // Centred once, when made; where the user moves it is not kept
        // between launches.
        WindowPlacement::centreOnPrimaryScreen(m_window.get());
    }
    bringWindowToFront(*m_window, m_environment.activation);
    m_model.permission().refresh();
}

void OCRWindowController::withdrawWindow()
{
    if (m_window)
        m_window->hide();
}

void OCRWindowController::whenWithdrawn(std::function<void()> ready)
{
    // The capture looks at the screen only once our window has left it: the
    // display server has unmapped it (Qt then no longer counts it exposed)
    // and one more frame has passed for a compositor.
    const auto onScreen = [window = QPointer<QWidget>(m_window.get())] {
        return window && window->windowHandle() && window->windowHandle()->isExposed();
    };
    if (!onScreen()) {
        QTimer::singleShot(0, this, std::move(ready));
        return;
    }
    auto* poll = new QTimer(this);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    poll->setInterval(withdrawalPollMs);
    connect(poll, &QTimer::timeout, this, [this, poll, started, onScreen, ready = std::move(ready)] {
        if (onScreen() && started->elapsed() < withdrawalLimitMs)
            return;
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(lastFrameMs, this, ready);
    });
    poll->start();
}

void OCRWindowController::captureFullScreen()
{
    if (m_model.isBusy() || presentationMode())
        return;
    const std::optional<OCRDisplayTarget> display =
        m_environment.displayUnderPointer ? m_environment.displayUnderPointer() : std::nullopt;
    if (!display)
        return;
    m_shortcutClipboardChange = m_environment.pasteboard->changeCount();
    m_restoreAfterCapture = false;
    withdrawWindow();
    m_model.captureFullScreen(*display);
}

void OCRWindowController::captureSelectedArea()
{
    if (m_model.isBusy() || presentationMode())
        return;
    m_shortcutClipboardChange = m_environment.pasteboard->changeCount();
    m_restoreAfterCapture = false;
    withdrawWindow();
    m_model.captureRegionFromShortcut();
}

void OCRWindowController::captureRegion()
{
    if (m_model.isBusy() || presentationMode())
        return;
    // Without access the window stays: the model shows why.
    if (m_model.permission().allowed()) {
        m_restoreAfterCapture = true;
        withdrawWindow();
    }
    m_model.captureRegion();
}

void OCRWindowController::captureFinished()
{
    if (presentationMode()) {
        m_shortcutClipboardChange.reset();
        m_restoreAfterCapture = false;
        return;
    }
    if (!m_shortcutClipboardChange) {
        if (m_restoreAfterCapture) {
            m_restoreAfterCapture = false;
            show();
        }
        return;
    }
    const qint64 original = *m_shortcutClipboardChange;
    m_shortcutClipboardChange.reset();

    // Cancelled: nothing to show, nothing copied.
    if (!m_model.hasResult() && !m_model.error())
        return;
    if (m_model.hasResult() && m_model.text().trimmed().isEmpty()) {
        if (!m_environment.notchShowsFeedback || m_environment.notchShowsFeedback()) {
            m_environment.notifications->post(NotificationName::ocrFeedback, {},
                                              {{QStringLiteral("title"), QStringLiteral("No text")},
                                               {QStringLiteral("symbol"), QStringLiteral("text.viewfinder")}});
            return;
        }
        // With the notch off nothing else would say that the screen held no
        // text, and the capture would look as if it never ran: the window
        // comes up with the model's sentence instead.
        show();
        return;
    }
    if (m_model.hasResult()
        && OCRShortcutClipboardPolicy::shouldCopy(m_model.text(), original, m_environment.pasteboard->changeCount())) {
        m_model.copyText();
        if (!m_model.error()) {
            m_environment.notifications->post(NotificationName::ocrScreenTextCopied);
            return;
        }
    }
    // The clipboard changed, the copy failed or the recognition did: the
    // user sees the text or the error.
    m_model.markShortcutReviewNeeded();
    show();
}

void OCRWindowController::windowWillClose()
{
    m_shortcutClipboardChange.reset();
    m_restoreAfterCapture = false;
    if (m_model.isBusy())
        m_model.cancel();
    m_model.permission().stop();
}

} // namespace pierlane
