/*
 * Shows a search field and an arrow button that both work on the query held by
 * ProductivityService. Typing writes the query to the service, and a change made elsewhere comes
 * back through fileQueryChanged, so submit() needs to pass no text. Focus events of the field
 * reach setFocused() through the event filter, which reports them to the hold callback under this
 * face's identifier. Hiding or destroying the face releases that hold too. In a snapshot there is
 * no field, and paintEvent() draws the placeholder in its place.
 */
#include "widgets/FileSearchWidget.h"

#include "platform/AppNotifications.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

const QString fileSearchPlaceholder = QStringLiteral("Find files…");

QFont fileSearchFieldFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

} // namespace

double FileSearchWidget::arrowSize(double height)
{
    return height < 70 ? 26 : 30;
}

FileSearchWidget::FileSearchWidget(ProductivityService& tools, AppNotifications& notifications, double width,
                                   double height, bool snapshot, Hold hold, QWidget* parent)
    : QWidget(parent)
    , m_tools(&tools)
    , m_width(width)
    , m_height(height)
    , m_snapshot(snapshot)
    , m_hold(std::move(hold))
    , m_interaction(QUuid::createUuid())
{
    setObjectName(QStringLiteral("FileSearchWidget"));
    if (!snapshot) {
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("file-search-field"));
        m_field->setFrame(false);
        m_field->setPlaceholderText(fileSearchPlaceholder);
        m_field->setFont(fileSearchFieldFont());
        m_field->setAccessibleName(QStringLiteral("Find files by name"));
        m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
        m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        m_field->setText(tools.fileQuery());
        // The filter is how the face learns of focus changes and Escape in the field, which go to
        // the field and not to this widget.
        m_field->installEventFilter(this);
        // textEdited comes from the user's typing only, not from setText(), so a query arriving
        // from the service is not sent back to it.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_tools)
                m_tools->setFileQuery(text);
        });
        connect(m_field, &QLineEdit::returnPressed, this, &FileSearchWidget::submit);
        connect(&tools, &ProductivityService::fileQueryChanged, this, [this] {
            // The comparison keeps the echo of the user's own typing from calling setText(), which
            // would move the cursor to the end in the middle of an edit.
            if (m_tools && m_field->text() != m_tools->fileQuery())
                m_field->setText(m_tools->fileQuery());
        });
    }
    // The arrow's callback goes through a guarded pointer, so a call after the face is gone does
    // nothing.
    QPointer<FileSearchWidget> self(this);
    m_arrow = new CircularControl(QStringLiteral("arrow.right"), QStringLiteral("Search in the file manager"),
                                  WidgetStyle::primary(m_environment.darkAppearance), false, arrowSize(height), false,
                                  false, std::nullopt, [self] { if (self) self->submit(); }, this);
    connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        // clearFocus() already releases the hold through the event filter. The call below covers a
        // face still marked as focused without the field having focus, and is otherwise a no-op.
        if (name == NotificationName::spaceTransition && m_field && m_field->hasFocus())
            m_field->clearFocus();
        if (name == NotificationName::spaceTransition)
            setFocused(false);
    });
    resize(int(std::ceil(width)), int(std::ceil(height)));
    placeChildren();
}

FileSearchWidget::~FileSearchWidget()
{
    // Sent whether or not a hold is active, so the callback must accept a release for an
    // identifier that holds nothing.
    if (m_hold)
        m_hold(m_interaction, false);
}

void FileSearchWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    m_arrow->setEnvironment(environment);
    if (m_field) {
        // Starts from the field's present palette, so that only the two text colours change.
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Text, WidgetStyle::primary(environment.darkAppearance));
        palette.setColor(QPalette::PlaceholderText, WidgetStyle::secondary(environment.darkAppearance));
        m_field->setPalette(palette);
    }
    update();
}

void FileSearchWidget::submit()
{
    if (m_tools)
        m_tools->findFiles();
}

// Reports changes only, so repeated focus events do not repeat the callback. The flag is set
// before the call, so a callback that leads back here sees the new state.
void FileSearchWidget::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (m_hold)
        m_hold(m_interaction, focused);
}

bool FileSearchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn)
            setFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setFocused(false);
        // Escape leaves the field, as in the dock's other text field; the
        // dock then hands the keyboard back.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && m_field->hasFocus()) {
            // Losing focus sends FocusOut through this same filter, so the hold is released before
            // the key is reported as handled. The focus events themselves fall through to the base
            // class and still reach the field.
            m_field->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FileSearchWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The face going away releases the dock, whatever the focus.
    if (m_hold)
        m_hold(m_interaction, false);
    // Reset so that the next FocusIn counts as a change and takes the hold again.
    m_focused = false;
}

// Works inwards from the trailing edge. At 200 by 50 the arrow is 26 wide at x 174, the field
// starts at 15 + 10 = 25 and gets 174 - 10 - 25 = 139. On a face too narrow for both, the widths
// stop at 0 instead of turning negative.
void FileSearchWidget::placeChildren()
{
    const double side = arrowSize(m_height);
    const double arrowLeft = std::max(0.0, m_width - side);
    m_arrow->setGeometry(int(std::lround(arrowLeft)), int(std::lround((m_height - side) / 2)), int(side), int(side));
    if (m_field) {
        const double left = symbolSize + rowSpacing;
        const double fieldWidth = std::max(0.0, arrowLeft - rowSpacing - left);
        const int fieldHeight = m_field->sizeHint().height();
        m_field->setGeometry(int(std::lround(left)), int(std::lround((m_height - fieldHeight) / 2)),
                             int(std::lround(fieldWidth)), fieldHeight);
    }
}

void FileSearchWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame gives the face its width less its own padding; the controls
    // at the trailing edge go by the width the face really has.
    m_width = width();
    placeChildren();
}

void FileSearchWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = WidgetStyle::secondary(m_environment.darkAppearance);
    SymbolCatalog::paint(painter, QRectF(0, (m_height - symbolSize) / 2, symbolSize, symbolSize),
                         QStringLiteral("doc.text.magnifyingglass"), symbolSize, secondary);
    // Uses the same span as the field in placeChildren(), so the placeholder sits where the live
    // one would.
    if (m_snapshot) {
        painter.setFont(fileSearchFieldFont());
        painter.setPen(secondary);
        const double left = symbolSize + rowSpacing;
        const double right = std::max(left, m_width - arrowSize(m_height) - rowSpacing);
        painter.drawText(QRectF(left, 0, right - left, m_height), Qt::AlignLeft | Qt::AlignVCenter,
                         fileSearchPlaceholder);
    }
}

} // namespace pierlane
