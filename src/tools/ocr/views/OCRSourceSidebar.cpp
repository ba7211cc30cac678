/*
 * Builds the column of source controls and keeps it in step with the model and the screen
 * permission. The constructor lays the widgets out once and wires them to model calls and the
 * capture action; refresh() then writes the state that depends on the model or the permission, at
 * the end of construction and after each change signal. Drags take their own path:
 * OCRImageSourceBox lets only those with local files through, keeps its highlight, and hands their
 * data by callback to the model, on entry and again at the drop.
 */
#include "tools/ocr/views/OCRSourceSidebar.h"

#include "platform/ScreenCapturePermission.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRPermissionDetails.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DisclosureGroup.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/NativeSymbol.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

namespace pierlane {

namespace {

// Whether a drag carries at least one file address: nothing else may land
// on the image source box.
bool carriesFiles(const QMimeData* data)
{
    // One local file among the addresses is enough: a web link together with a file passes, a web
    // link alone does not. Which address is then used is left to the receiver of the data.
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

// The box that shows and takes the image: a rounded, framed card that lights
// up in the accent while a drag of files hovers over it.
class OCRImageSourceBox : public QWidget {
public:
    // `entered` hears of every drag of files that comes over the box,
    // `drop` decides whether a drop is taken.
    OCRImageSourceBox(std::function<void(const QMimeData*)> entered, std::function<bool(const QMimeData*)> drop,
                      QWidget* parent)
        : QWidget(parent)
        , m_entered(std::move(entered))
        , m_drop(std::move(drop))
    {
        // Without this Qt delivers no drag events to the widget, and the handlers below would not
        // run.
        setAcceptDrops(true);
        setAccessibleName(QStringLiteral("Image source. Choose or drop one local image."));
    }

    bool dropTarget() const { return m_dropTarget; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The border lies inside the card's shape.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The half-point inset centres the 1-point pen on the outermost pixels. In a box 200
        // points wide the card runs from 0.5 to 199.5, so the strokes cover 0 to 1 and 199 to 200
        // and nothing is clipped at the widget's edge.
        painter.setPen(QPen(m_dropTarget ? DeskToolStyle::accent() : DeskToolStyle::separator(), 1));
        painter.setBrush(m_dropTarget ? DeskToolStyle::selection() : DeskToolStyle::raised());
        painter.drawRoundedRect(card, 8, 8);
    }

    void hideEvent(QHideEvent* event) override
    {
        // A drag that was over the box when the panel went away never
        // leaves it: the box starts plain when it shows again.
        QWidget::hideEvent(event);
        setDropTarget(false);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!carriesFiles(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        setDropTarget(true);
        // Called on entry, while the button is still held, so the receiver learns of the files
        // before it has to decide on them in dropEvent().
        if (m_entered)
            m_entered(event->mimeData());
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Moves are answered by the same test as the entry, so the cursor's feedback stays the
        // same while the drag crosses the box.
        if (carriesFiles(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        QWidget::dragLeaveEvent(event);
        setDropTarget(false);
    }

    void dropEvent(QDropEvent* event) override
    {
        // A drop ends the drag without a leave event, so the highlight has to be cleared here.
        // Doing it first leaves the box plain whether the drop is then taken or refused.
        setDropTarget(false);
        // The model decides, also while it is busy: it refuses then, and the
        // drag goes back.
        if (carriesFiles(event->mimeData()) && m_drop && m_drop(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    void setDropTarget(bool target)
    {
        // hideEvent() and dropEvent() call this without looking at the current state; the check
        // spares them a needless repaint.
        if (m_dropTarget == target)
            return;
        m_dropTarget = target;
        update();
    }

    // Either callback may be empty. Without this one an entering drag still lights the box;
    // without m_drop every drop is refused.
    std::function<void(const QMimeData*)> m_entered;
    std::function<bool(const QMimeData*)> m_drop;
    bool m_dropTarget = false;
};

OCRSourceSidebar::OCRSourceSidebar(OCRModel& model, ScreenCapturePermission& permission,
                                   std::function<void()> capture, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_permission(permission)
    , m_captureAction(std::move(capture))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFont(DeskToolStyle::body());
    DeskToolParts::setTextColour(this, DeskToolStyle::primary());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // The content takes the viewport's width. With the horizontal bar switched off, long text has
    // to wrap or be shortened, because nothing can be scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Keeps the viewport from painting over the colour that paintEvent() lays under the whole
    // sidebar.
    m_scroll->viewport()->setAutoFillBackground(false);
    DeskToolParts::setThinScrollBar(m_scroll->verticalScrollBar(), QColor(255, 255, 255, 64));
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);

    // The image source box.
    m_box = new OCRImageSourceBox([this](const QMimeData* data) { m_model.anticipateDrop(*data); },
                                  [this](const QMimeData* data) { return m_model.acceptDrop(*data); }, content);
    auto* boxColumn = new QVBoxLayout(m_box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* photo = new NativeSymbol(QStringLiteral("photo"), 22, QFont::Light, m_box);
    DeskToolParts::setTextColour(photo, DeskToolStyle::secondary());
    header->addWidget(photo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(4);
    // Eliding in the middle keeps the start of a long file name and its extension readable.
    m_name = new LineLimitedLabel(2, Qt::ElideMiddle, m_box);
    m_name->setFont(DeskToolStyle::body());
    names->addWidget(m_name);
    m_dimensions = new QLabel(m_box);
    m_dimensions->setTextFormat(Qt::PlainText);
    m_dimensions->setFont(DeskToolStyle::caption());
    m_dimensions->setWordWrap(true);
    DeskToolParts::setTextColour(m_dimensions, DeskToolStyle::secondary());
    names->addWidget(m_dimensions);
    header->addLayout(names, 1);
    boxColumn->addLayout(header);
    m_choose = DeskToolParts::plainButton(QString::fromUtf8("Choose image\u2026"), QStringLiteral("folder"), m_box);
    connect(m_choose, &QAbstractButton::clicked, this, [this] { m_model.chooseSource(); });
    // Tied to the button: it answers only while the button is shown and
    // enabled.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), m_choose);
    // The window context lets the keys work whichever control of the window has the focus, not
    // just the button.
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        if (m_choose->isEnabled())
            m_model.chooseSource();
    });
    boxColumn->addWidget(m_choose, 0, Qt::AlignLeft);
    column->addWidget(m_box);

    // The capture group.
    auto* captureGroup = new QVBoxLayout;
    captureGroup->setContentsMargins(0, 0, 0, 0);
    captureGroup->setSpacing(10);
    m_capture = DeskToolParts::plainButton(QString::fromUtf8("Capture region\u2026"), QStringLiteral("viewfinder"), content);
    m_capture->setToolTip(QStringLiteral("Select a screen region. Escape cancels selection."));
    connect(m_capture, &QAbstractButton::clicked, this, [this] {
        if (m_captureAction)
            m_captureAction();
    });
    captureGroup->addWidget(m_capture, 0, Qt::AlignLeft);
    m_permissionDetails = new OCRPermissionDetails(m_permission, content);
    captureGroup->addWidget(m_permissionDetails);
    column->addLayout(captureGroup);

    auto* line = DeskToolParts::rule(content);
    line->setFixedHeight(1);
    column->addWidget(line);

    // What is accepted, the privacy promise and the hot keys.
    auto* detailLines = new QWidget;
    detailLines->setFont(DeskToolStyle::caption());
    DeskToolParts::setTextColour(detailLines, DeskToolStyle::secondary());
    auto* detailColumn = new QVBoxLayout(detailLines);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(8);
    // These are narrow literals, so the escaped dashes arrive as UTF-8 bytes and need fromUtf8();
    // reading them as Latin-1 would show several wrong characters for each dash.
    for (const char* text : {
             "PNG, JPEG, HEIC, TIFF and other still images. One image, up to 32 MB.",
             "Processed on this computer. No uploads.",
             "Results opened here copy when you choose Copy.",
             "Command\u2013Shift\u20131 copies text from the current display.",
             "Command\u2013Shift\u20132 selects an area and copies its text. Escape cancels.",
         })
        detailColumn->addWidget(DeskToolParts::wrappingLabel(QString::fromUtf8(text), detailLines));
    m_details = new DisclosureGroup(QStringLiteral("Image & privacy details"), detailLines, 8, content);
    m_details->setFont(DeskToolStyle::caption());
    column->addWidget(m_details);
    // Takes the spare height, so the groups stay together at the top of a tall window.
    column->addStretch(1);

    // Buttons of the small control size.
    for (CompanionButton* button : {m_choose, m_capture})
        button->setFont(DeskToolStyle::caption());

    m_scroll->setWidget(content);
    // setWidget() turns the content's own fill on; the sidebar's shows
    // through.
    content->setAutoFillBackground(false);

    // Connected only now that every widget refresh() writes to exists. The direct call afterwards
    // picks up the state the model and the permission already have, which no signal will announce.
    connect(&m_model, &OCRModel::changed, this, &OCRSourceSidebar::refresh);
    connect(&m_permission, &ScreenCapturePermission::allowedChanged, this, &OCRSourceSidebar::refresh);
    refresh();
}

// Defined here and not in the header, which only forward-declares the box: converting the pointer
// to QWidget and calling dropTarget() both need the complete class.
QWidget* OCRSourceSidebar::imageSourceBox() const { return m_box; }

bool OCRSourceSidebar::dropTarget() const { return m_box->dropTarget(); }

void OCRSourceSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DeskToolStyle::sidebar());
}

void OCRSourceSidebar::refresh()
{
    // An absent name selects the invitation texts, for the label and the tooltip separately.
    const std::optional<QString> name = m_model.sourceName();
    m_name->setText(name.value_or(QStringLiteral("Drop an image")));
    m_name->setToolTip(name.value_or(QStringLiteral("Drop one local image to extract its text")));
    const std::optional<QString> dimensions = m_model.dimensions();
    m_dimensions->setText(dimensions.value_or(QString()));
    // Hidden and not merely emptied, because a visible empty label would still take up a row and
    // its spacing in the layout.
    m_dimensions->setVisible(dimensions.has_value());
    const bool busy = m_model.isBusy();
    m_choose->setEnabled(!busy);
    // Capturing needs an idle model and the permission, choosing a file only the idle model. When
    // idle without permission, the user can therefore still open an image.
    m_capture->setEnabled(!busy && m_permission.allowed());
    m_permissionDetails->setDisabledActions(busy);
}

} // namespace pierlane
