/*
 * Owns the workbench's top-level window and links its view to the file panels and the window's
 * size. show() builds window and view on first use and later brings the same ones forward. The
 * view's callbacks lead to chooseImports(), chooseExport() and resize(). At most one file panel is
 * open at a time, and each gets a fresh token in m_panelGeneration, so an answer that arrives
 * after closing is dropped. Closing cancels the panel and tells the model, but keeps the window.
 */
#include "tools/pdf/views/PDFWorkbenchWindowController.h"

#include "platform/SystemAppearance.h"
#include "tools/pdf/PDFWorkbenchLayout.h"
#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchView.h"
#include "widgets/kit/WindowToFront.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace pierlane {

// The top-level window: clear behind the card, moved by dragging its
// background, closed by hiding.
class PDFWorkbenchWindowController::Window : public QWidget {
public:
    // The owner holds this window in a unique_ptr and so outlives it, which keeps the reference
    // valid.
    explicit Window(PDFWorkbenchWindowController& owner)
        : m_owner(owner)
    {
        setWindowTitle(QStringLiteral("PDF Workbench"));
        setObjectName(QStringLiteral("PierLane.PDFWorkbench"));
        setAttribute(Qt::WA_TranslucentBackground);
        // There is no maximise button, since the controller fixes the window's size itself.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                       | Qt::WindowMinimizeButtonHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_owner.windowWillClose();
        // Accepting lets Qt hide the window. It is not deleted, so the next show() finds it with
        // its view intact.
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press that no control took moves the window.
        if (event->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    }

private:
    PDFWorkbenchWindowController& m_owner;
};

PDFWorkbenchWindowController::PDFWorkbenchWindowController(PDFWorkbenchModel& model, Environment environment,
                                                           QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_environment(std::move(environment))
{
    // Both are used later without a null test, whereas presentationMode and visibleFrame may be
    // left empty and are tested before each call.
    Q_ASSERT(m_environment.appearance && m_environment.panels);
}

PDFWorkbenchWindowController::~PDFWorkbenchWindowController()
{
    // The token changes before the panel is cancelled. The QPointer in the panel's callback is not
    // yet null inside this destructor, so the token is what turns away an answer sent during
    // cancel().
    m_panelGeneration = QUuid::createUuid();
    if (m_chooser)
        m_chooser->cancel();
    m_chooser.reset();
}

QWidget* PDFWorkbenchWindowController::window() const
{
    return m_window.get();
}

bool PDFWorkbenchWindowController::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

// Does nothing while presentation mode is on, even if the window already exists.
void PDFWorkbenchWindowController::show()
{
    if (m_environment.presentationMode && m_environment.presentationMode())
        return;
    if (!m_window) {
        m_window = std::make_unique<Window>(*this);
        // Pages or work left in the model open the window straight in arrange. The same value sets
        // the view's action and the height, so the two agree.
        const bool expanded = !m_model.assembly().pages.isEmpty() || m_model.isBusy();
        // The callbacks are stored in the view; the guarded pointer turns them into no-ops if the
        // controller is gone.
        QPointer<PDFWorkbenchWindowController> self(this);
        PDFWorkbenchView::Callbacks callbacks;
        callbacks.importFiles = [self] {
            if (self)
                self->chooseImports();
        };
        callbacks.exportPages = [self] {
            if (self)
                self->chooseExport();
        };
        callbacks.presentationChanged = [self](bool grow, bool reduceMotion) {
            if (self)
                self->resize(grow, reduceMotion);
        };
        m_view = new PDFWorkbenchView(m_model, std::move(callbacks), *m_environment.appearance,
                                      m_environment.reveal,
                                      expanded ? std::optional(PDFWorkbenchAction::arrange) : std::nullopt,
                                      m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_window->setMinimumSize(320, 380);
        // Centred on its screen at the compact size, then sized for what it
        // shows, without animation.
        const QRect visible = visibleFrame();
        m_window->setFixedSize(width, compactHeight);
        // Half of the spare room goes on each side: in a visible frame starting at 30 and 1000
        // high, a height of 400 would give a top of 30 + 300 = 330.
        m_target = QRect(visible.x() + (visible.width() - width) / 2,
                         visible.y() + (visible.height() - compactHeight) / 2, width, compactHeight);
        m_window->move(m_target.topLeft());
        resize(expanded, true);
    }
    bringWindowToFront(*m_window, m_environment.activation);
}

// Tries the environment's own function, then the window's screen, then the primary screen. Without
// any screen it falls back to the window's frame, or to an empty rectangle.
QRect PDFWorkbenchWindowController::visibleFrame() const
{
    if (m_environment.visibleFrame)
        return m_environment.visibleFrame();
    QScreen* screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        return screen->availableGeometry();
    return m_window ? m_window->frameGeometry() : QRect();
}

void PDFWorkbenchWindowController::chooseImports()
{
    // A set m_chooser means a panel is still open, so a second request is dropped.
    if (m_model.isBusy() || m_chooser || !m_window)
        return;
    const QUuid token = QUuid::createUuid();
    m_panelGeneration = token;
    QPointer<PDFWorkbenchWindowController> self(this);
    m_chooser = m_environment.panels->openPDFs(
        m_window.get(),
        {QStringLiteral("Add PDFs"),
         QStringLiteral("Add up to 12 PDFs, 300 pages, and 128 MB total. Originals stay untouched."), QString()},
        [self, token](std::optional<QList<QUrl>> urls) {
            // A different token means the window was closed or another panel was opened since; the
            // answer then belongs to nobody.
            if (!self || self->m_panelGeneration != token)
                return;
            // Released on cancelling too, or no further panel could be opened.
            self->m_chooser.reset();
            // No value or an empty list means nothing was chosen. Busy is tested again because a
            // drop may have started work while the panel was open.
            if (urls && !urls->isEmpty() && !self->m_model.isBusy())
                self->m_model.importFiles(*urls);
        });
}

// Works like chooseImports() with the same token and the same single panel, but needs at least one
// page, and hands over the first address of the answer.
void PDFWorkbenchWindowController::chooseExport()
{
    if (m_model.isBusy() || m_model.assembly().pages.isEmpty() || m_chooser || !m_window)
        return;
    const QUuid token = QUuid::createUuid();
    m_panelGeneration = token;
    QPointer<PDFWorkbenchWindowController> self(this);
    m_chooser = m_environment.panels->savePDF(
        m_window.get(),
        {QStringLiteral("Export New PDF"),
         QStringLiteral("Choose a new filename. Existing files, including your originals, will never be replaced."),
         QStringLiteral("Assembled Pages.pdf")},
        [self, token](std::optional<QList<QUrl>> urls) {
            if (!self || self->m_panelGeneration != token)
                return;
            self->m_chooser.reset();
            if (urls && !urls->isEmpty())
                self->m_model.exportTo(urls->front());
        });
}

// Works out the new outer frame, keeps it in m_target and moves the window there, at once or
// animated.
void PDFWorkbenchWindowController::resize(bool expanded, bool reduceMotion)
{
    if (!m_window)
        return;
    // The layout works in points with y growing upwards: mirror the screen's
    // rectangles about the visible frame's middle line and back.
    const QRect visible = visibleFrame();
    // QRect::bottom() is top + height - 1, hence the + 1. With a top of 30 and a height of 1000
    // the mirror is 30 + 1029 + 1 = 1060; a frame at y 130, 400 high, flips to 530, and flipping
    // again gives 130.
    const double mirror = visible.top() + visible.bottom() + 1;
    const auto flip = [mirror](const QRectF& r) { return QRectF(r.x(), mirror - r.y() - r.height(), r.width(), r.height()); };
    // While an animation runs, the place it is heading for counts as current, so asking again for
    // the same size does not disturb it. The rectangle pairs the frame's corner with the content's
    // size, just as move() and setFixedSize() expect them.
    const QRect current = isAnimating() ? m_target : QRect(m_window->pos(), m_window->size());
    // The title bar and borders: the layout gets whole frames, so they are added here and taken
    // off again for the target.
    const QSize margins = m_window->frameGeometry().size() - m_window->geometry().size();
    const QSizeF frameSize(width + margins.width(), (expanded ? tallHeight : compactHeight) + margins.height());
    const QRectF currentFrame(current.topLeft(), current.size() + margins);
    const QRectF frame = flip(PDFWorkbenchLayout::frame(flip(currentFrame), frameSize, flip(QRectF(visible))));
    const QRect target(frame.topLeft().toPoint(), (frame.size() - QSizeF(margins)).toSize());
    if (target == current)
        return;
    m_target = target;
    // Stopped even if the new size is set at once, or the old animation would go on moving the
    // window.
    if (m_animation)
        m_animation->stop();
    // Animates only if the caller, the window's visibility and the system setting all allow it.
    const bool animate = !reduceMotion && m_window->isVisible() && !m_environment.appearance->reduceMotion();
    if (!animate) {
        m_window->setFixedSize(target.size());
        m_window->move(target.topLeft());
        return;
    }
    if (!m_animation) {
        // Made at the first animated resize and then reused, so the curve and the connection are
        // set up once. The curve starts fast and settles slowly.
        m_animation = new QVariantAnimation(this);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.2, 0.85), QPointF(0.25, 1.0), QPointF(1, 1));
        m_animation->setEasingCurve(curve);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // Each step fixes the size anew, so the user cannot resize the window by its edges.
            const QRect step = value.toRect();
            m_window->setFixedSize(step.size());
            m_window->move(step.topLeft());
        });
    }
    m_animation->setDuration(expanded ? 280 : 220);
    m_animation->setStartValue(current);
    m_animation->setEndValue(target);
    m_animation->start();
}

// Runs from the window's closeEvent(). The new token comes first, so that an answer sent by
// cancel() is ignored; the model hears of the closing last, when no panel is left.
void PDFWorkbenchWindowController::windowWillClose()
{
    m_panelGeneration = QUuid::createUuid();
    if (m_chooser) {
        m_chooser->cancel();
        m_chooser.reset();
    }
    m_model.windowClosed();
}

} // namespace pierlane
