/*
 * Shows one page of the assembly and holds a preview of it only while the row is visible. Showing
 * the row, or changing its page while visible, starts a request; hiding or destroying the row
 * cancels it. The answer arrives in a callback, and m_request decides whether it still counts.
 * After each change refresh() copies the fields into the labels, tooltips and accessible name and
 * schedules a repaint of the preview box, which reads the image from the row. No locks are taken,
 * so all of it belongs on the GUI thread.
 */
#include "tools/pdf/views/PDFWorkbenchPageRow.h"

#include "foundation/TaskCancellation.h"
#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace pierlane {

// The 38 × 50 box: the preview fitted with its aspect kept, or the document
// symbol while there is none.
class PDFWorkbenchPageRow::Preview : public QWidget {
public:
    explicit Preview(PDFWorkbenchPageRow& row)
        : QWidget(&row)
        , m_row(row)
    {
        setFixedSize(38, 50);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
        painter.drawRoundedRect(rect(), 3, 3);
        // No image and a null image both lead to the symbol.
        if (const std::optional<QImage>& image = m_row.image(); image && !image->isNull()) {
            // A square image of 176 pixels becomes 38 by 38 here and starts 6 below the top edge,
            // (50 - 38) / 2.
            const QSizeF fitted = QSizeF(image->size()).scaled(size(), Qt::KeepAspectRatio);
            const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                                fitted.height());
            painter.drawImage(target, *image);
        } else {
            PierLaneIcon::paint(painter, rect(), QStringLiteral("doc"), 20, PDFWorkbenchStyle::secondary());
        }
    }

private:
    // The row is also the parent widget. Reading through it avoids a second copy of the image that
    // would have to be kept current.
    PDFWorkbenchPageRow& m_row;
};

PDFWorkbenchPageRow::PDFWorkbenchPageRow(PDFWorkbenchModel& model, const PDFWorkbenchPage& page, qint64 position,
                                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_page(page)
    , m_position(position)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(10);
    m_number = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::caption(), PDFWorkbenchStyle::secondary(), this);
    // A fixed width lines up the previews of all rows, whatever number of digits stands before
    // them.
    m_number->setFixedWidth(20);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_number);
    m_preview = new Preview(*this);
    row->addWidget(m_preview);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_heading = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::heading(), Qt::white, this);
    line->addWidget(m_heading);
    line->addStretch(1);
    m_rotation = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::caption(), PDFWorkbenchStyle::accent(), this);
    line->addWidget(m_rotation);
    column->addLayout(line);
    m_source = new LineLimitedLabel(2, Qt::ElideMiddle, this);
    m_source->setFont(PDFWorkbenchStyle::caption());
    QPalette secondary = m_source->palette();
    secondary.setColor(QPalette::WindowText, PDFWorkbenchStyle::secondary());
    m_source->setPalette(secondary);
    // Ignored lets the layout make the label narrower than a long name asks for, so the name is
    // elided and does not widen the row.
    m_source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_source);
    row->addLayout(column, 1);
    // Fills the labels, which were created empty. No preview is requested yet; that waits for
    // showEvent().
    refresh();
}

PDFWorkbenchPageRow::~PDFWorkbenchPageRow()
{
    // The callback is guarded by its QPointer already; cancelling signals that nobody waits for
    // this preview any more.
    stop();
}

void PDFWorkbenchPageRow::setPage(const PDFWorkbenchPage& page, qint64 position)
{
    // Compared before the assignment, which would make the two equal. A new position alone changes
    // the texts but needs no new preview, while a quarter turn does.
    const bool changed = !(page == m_page);
    m_page = page;
    m_position = position;
    refresh();
    // A hidden row requests nothing here, as its next showEvent() loads the page stored above.
    if (changed && isVisible())
        load();
}

QString PDFWorkbenchPageRow::positionText() const
{
    return QString::number(m_position);
}

QString PDFWorkbenchPageRow::headingText() const
{
    // The index counts from zero, so index 0 reads "Page 1"; the output position is shown as it
    // was passed in.
    return QStringLiteral("Page ") + QString::number(m_page.sourceIndex + 1);
}

QString PDFWorkbenchPageRow::rotationText() const
{
    return m_page.rotation == 0 ? QString() : QString::number(m_page.rotation) + QStringLiteral("°");
}

QString PDFWorkbenchPageRow::placeholderTip() const
{
    if (m_image)
        return QString();
    // Two states have no image: a request still running, and an answer that brought none.
    return m_loading ? tr("Loading page preview") : tr("Preview unavailable; page can still be exported");
}

QString PDFWorkbenchPageRow::accessibleLabel() const
{
    return QStringLiteral("Output page %1, %2, original page %3, rotation %4 degrees")
        .arg(m_position)
        .arg(m_page.sourceName)
        .arg(m_page.sourceIndex + 1)
        .arg(m_page.rotation);
}

void PDFWorkbenchPageRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void PDFWorkbenchPageRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Without this, an answer arriving later would put an image back into the hidden row.
    stop();
    m_image.reset();
    refresh();
}

void PDFWorkbenchPageRow::load()
{
    // Ends the previous request, so a row has at most one that counts.
    stop();
    m_loading = true;
    refresh();
    auto request = std::make_shared<TaskCancellation>();
    // Stored before the model is asked: the callback compares it with its own token, so an answer
    // given during the call itself would otherwise be dropped.
    m_request = request;
    // The callback may outlive the row; the pointer turns null when the row is destroyed.
    QPointer<PDFWorkbenchPageRow> self(this);
    m_model.thumbnail(
        m_page,
        [self, request](std::optional<QImage> image) {
            // A late answer for a page that changed or a row that was hidden
            // never replaces what shows now.
            if (!self || request->isCancelled() || self->m_request != request)
                return;
            self->m_request.reset();
            // An empty answer replaces the image as well, so a failed reload shows the symbol and
            // not the page as it looked before.
            self->m_image = std::move(image);
            self->m_loading = false;
            self->refresh();
        },
        request);
}

void PDFWorkbenchPageRow::stop()
{
    if (m_request) {
        m_request->cancel();
        m_request.reset();
    }
}

void PDFWorkbenchPageRow::refresh()
{
    m_number->setText(positionText());
    m_heading->setText(headingText());
    m_rotation->setText(rotationText());
    m_rotation->setVisible(m_page.rotation != 0);
    m_source->setText(m_page.sourceName);
    m_source->setToolTip(m_page.sourceName);
    m_preview->setToolTip(placeholderTip());
    // The box is not told about a new image in any other way; it reads the row again when it
    // repaints.
    m_preview->update();
    setAccessibleName(accessibleLabel());
}

} // namespace pierlane
