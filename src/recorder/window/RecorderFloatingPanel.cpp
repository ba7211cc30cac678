#include "recorder/window/RecorderFloatingPanel.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace pierlane {

namespace {

// Screen readers meet the grip as a picture with its label: it has no
// action of its own to offer (the window manager does the moving).
QAccessibleInterface* gripAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(RecorderFloatingGrip::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

RecorderFloatingPanel::RecorderFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(title());
    setObjectName(QStringLiteral("recorder.floating"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Dark text colours for the controls, whatever the desktop's palette.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Window, QColor(31, 31, 31));
    setPalette(dark);
}

void RecorderFloatingPanel::orderFrontRegardless()
{
    show();
    raise();
}

void RecorderFloatingPanel::orderOut()
{
    hide();
}

void RecorderFloatingPanel::setContentView(QWidget* content)
{
    if (content == m_content)
        return;
    if (m_content) {
        // The old view may be the one whose button or key asked for this:
        // it goes once its handler has returned.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(rect());
    // A click into the panel gives its content the keyboard.
    setFocusProxy(content);
    content->show();
}

void RecorderFloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void RecorderFloatingPanel::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

RecorderFloatingGrip::RecorderFloatingGrip(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gripAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(accessibilityLabel());
    setFixedSize(14, 40);
    setCursor(Qt::OpenHandCursor);
}

void RecorderFloatingGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}

void RecorderFloatingGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.35f));
    const QPointF middle = QRectF(rect()).center();
    for (const double dx : {-2.0, 2.0})
        for (const double dy : {-4.0, 0.0, 4.0})
            painter.drawEllipse(middle + QPointF(dx, dy), 0.75, 0.75);
}

} // namespace pierlane
