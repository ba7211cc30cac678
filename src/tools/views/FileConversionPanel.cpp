/*
 * Shows the converter's form and keeps it in step with FileConversionModel. Clicks, format choices
 * and drops go out as calls to the model; its change signals lead back to refresh(), which reads
 * the state again and hands it to the well, picker, status row and buttons. The well holds copies
 * of that state plus its own hover flag, while drags over it are handled by the panel's event
 * filter. build() must run before the first refresh(), and a null model is allowed. An embedded
 * panel scrolls; a standalone one takes its height from its column and paints a backdrop.
 */
#include "tools/views/FileConversionPanel.h"

#include "dock/model/FileConversionModel.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DisclosureGroup.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/SettingsStyle.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

namespace FileConversionPalette {
// These are functions so that DeskToolStyle is asked at each call. A colour already copied into a
// widget's palette stays as it was until setTextColor() runs on that widget again.
QColor background() { return DeskToolStyle::canvas(); }
QColor accent() { return DeskToolStyle::accent(); }
QColor text() { return DeskToolStyle::primary(); }
QColor secondary() { return DeskToolStyle::secondary(); }
// The system's green and red as drawn on a dark surface.
QColor success() { return QColor(0x30, 0xD1, 0x58); }
QColor error() { return QColor(0xFF, 0x45, 0x3A); }
} // namespace FileConversionPalette

// The switch has no default branch; a value outside the listed cases falls through to the empty
// string, which leaves the note blank.
QString formatNote(FileConversionFormat format)
{
    switch (format) {
    case FileConversionFormat::png:
    case FileConversionFormat::tiff:
        return QStringLiteral("Lossless encoding · Transparency supported");
    case FileConversionFormat::jpeg:
        return QStringLiteral("Lossy copy · Transparency becomes white");
    case FileConversionFormat::heic:
        return QStringLiteral("Lossy copy · Compact HEIC encoding");
    case FileConversionFormat::bmp:
        return QStringLiteral("Uncompressed bitmap · Transparency becomes white");
    case FileConversionFormat::gif:
        return QStringLiteral("One frame · Up to 256 colors · Transparency becomes white");
    case FileConversionFormat::jpeg2000:
        return QStringLiteral("Lossy JPEG 2000 copy · JP2 file");
    case FileConversionFormat::webp:
        return QStringLiteral("Lossy WebP copy · Native encoding");
    case FileConversionFormat::pdf:
        return QStringLiteral("One image on one PDF page · 144 dpi · No editable text");
    }
    return {};
}

namespace {

// Declared ahead because styledText() calls it before its definition.
void setTextColor(QWidget* widget, const QColor& color);

QLabel* styledText(const QString& content, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// Works on a copy of the widget's palette, so roles other than these three keep their colours.
// Children without a palette of their own inherit the result, which is how one call on the column
// colours text further down.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button a child draws in the button's text role, which it
    // inherits as its foreground.
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A plain widget does not paint its Window role by itself; without this the separator colour
    // set below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DeskToolStyle::separator());
    line->setPalette(palette);
    return line;
}

CompanionButton* secondaryButton(SystemAppearance& appearance, const QString& title, QWidget* parent)
{
    auto* button = new CompanionButton(appearance, CompanionControlStyle{true, FileConversionPalette::text(), 8, 28},
                                       parent);
    button->setText(title);
    // The fixed policy holds the button to its size hint, the same width relayout() adds up when
    // it decides whether the actions fit in one row.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// ---- The drop well ----

FileConversionDropWell::FileConversionDropWell(SystemAppearance& appearance, QWidget* parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("file-conversion-drop-well"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(72);
    m_label = new QWidget(this);
    // The label covers the whole well, so it must let the mouse through; otherwise the clicks
    // would land on it instead of on the button beneath.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(m_label);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_symbol = new NativeSymbol(QStringLiteral("doc.badge.plus"), 20, QFont::Medium, m_label);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(5);
    m_title = styledText(QString(), DeskToolStyle::body(), FileConversionPalette::text(), m_label);
    m_title->setWordWrap(true);
    // File names are shown literally. With automatic detection, a name containing something like
    // <b> could be read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle = styledText(QString(), DeskToolStyle::caption(), FileConversionPalette::secondary(), m_label);
    stack->addWidget(m_title);
    stack->addWidget(m_subtitle);
    row->addLayout(stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setAccessibleName(QStringLiteral("Choose source file"));
    // A repaint is enough here, since paintEvent() asks borderColor() and borderWidth() for the
    // contrast setting each time.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, [this] { update(); });
    // Comes last because refresh() writes to the symbol, title, subtitle and label created above.
    refresh();
}

void FileConversionDropWell::setState(const std::optional<QUrl>& source, bool targeted, bool busy)
{
    m_source = source;
    m_targeted = targeted;
    m_busy = busy;
    // The hover look is dropped when work begins, and enterEvent() does not set it again while
    // busy. If the pointer is still inside when work ends, the look returns with the next enter
    // event.
    if (busy)
        m_hovered = false;
    refresh();
}

QString FileConversionDropWell::symbolName() const
{
    // A drag over the well outranks a chosen source, so the symbol and the title both announce the
    // drop even when a file is already there.
    if (m_targeted)
        return QStringLiteral("arrow.down.document");
    return m_source ? QStringLiteral("doc") : QStringLiteral("doc.badge.plus");
}

QString FileConversionDropWell::title() const
{
    if (m_targeted)
        return QStringLiteral("Drop to get started");
    if (!m_source)
        return QStringLiteral("Drop an image or PDF");
    // Returns the full name; refresh() shortens it for display, so that the limit follows the
    // well's width at that moment.
    return QFileInfo(m_source->toLocalFile()).fileName();
}

QString FileConversionDropWell::subtitle() const
{
    return m_source ? QStringLiteral("Click to choose another file") : QStringLiteral("or click to choose a file");
}

QColor FileConversionDropWell::borderColor() const
{
    // The order decides which state wins: a drag target first, then increased contrast, then
    // hover. With increased contrast on, hovering therefore does not change the border, which
    // already has the full secondary colour.
    if (m_targeted && !m_busy)
        return FileConversionPalette::accent();
    if (m_appearance.increaseContrast())
        return FileConversionPalette::secondary();
    if (m_hovered && !m_busy) {
        QColor color = FileConversionPalette::secondary();
        // Scales the colour's own alpha instead of replacing it: an opaque secondary colour
        // becomes 0.6, one at 0.5 becomes 0.3.
        color.setAlphaF(color.alphaF() * 0.6);
        return color;
    }
    return DeskToolStyle::separator();
}

double FileConversionDropWell::borderWidth() const
{
    return m_appearance.increaseContrast() ? 1.5 : 1.0;
}

double FileConversionDropWell::fillOpacity() const
{
    // Needs no busy check of its own, because the panel passes targeted as false while the model
    // is busy.
    if (m_targeted)
        return 0.08;
    if (m_hovered && !m_busy)
        return 0.03;
    return 0;
}

void FileConversionDropWell::refresh()
{
    m_symbol->setSymbol(symbolName());
    setTextColor(m_symbol, m_targeted ? FileConversionPalette::accent() : FileConversionPalette::secondary());
    const QString name = title();
    // At most two lines, the middle given up: the elided form of the name
    // over two lines' width.
    const QFontMetrics metrics(m_title->font());
    // Takes off the two 12-pixel margins, the 20-pixel symbol and the 12-pixel gap. A well 324
    // wide leaves 268, so the name may use 536 over two lines; one 100 wide would leave 44, is
    // raised to 80 and gets 160.
    const int room = qMax(80, width() - 12 * 2 - 20 - 12) * 2;
    m_title->setText(metrics.elidedText(name, Qt::ElideMiddle, room));
    m_subtitle->setText(subtitle());
    // The label's installed effect itself records whether it is dimmed, so repeated refreshes in
    // the same state neither stack nor recreate effects. The dimming covers the symbol and texts,
    // not the frame that paintEvent() draws.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_label->graphicsEffect());
    if (m_busy && !effect) {
        effect = new QGraphicsOpacityEffect(m_label);
        effect->setOpacity(0.55);
        m_label->setGraphicsEffect(effect);
    } else if (!m_busy && effect) {
        // The widget owns its effect, and setting null deletes it; the local pointer must not be
        // used after this.
        m_label->setGraphicsEffect(nullptr);
    }
    // A disabled button emits no clicked signal, so no new source can be chosen by click during
    // work.
    setEnabled(!m_busy);
    // Gives assistive tools the whole file name, since the visible title may have lost its middle.
    setAccessibleDescription(m_source ? QFileInfo(m_source->toLocalFile()).fileName()
                                      : QStringLiteral("No file selected"));
    setToolTip(m_source ? m_source->toLocalFile()
                        : QStringLiteral("Choose one supported still image or single-page PDF"));
    update();
}

QSize FileConversionDropWell::sizeHint() const
{
    // The height grows with the label when the title wraps, but does not go below 72, the minimum
    // set in the constructor.
    return QSize(324, qMax(72, m_label->sizeHint().height()));
}

void FileConversionDropWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the shape moves in by half the pen width to keep the
    // border inside the widget: 0.5 for a width of 1, 0.75 for 1.5.
    const double inset = borderWidth() / 2;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, FileConversionPalette::background());
    // The tint goes over the background and under the border. At zero opacity the step is skipped,
    // which is the resting state.
    if (const double opacity = fillOpacity(); opacity > 0) {
        QColor fill = FileConversionPalette::accent();
        fill.setAlphaF(opacity);
        painter.fillPath(shape, fill);
    }
    painter.setPen(QPen(borderColor(), borderWidth()));
    painter.drawPath(shape);
}

void FileConversionDropWell::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!m_busy && !m_hovered) {
        m_hovered = true;
        refresh();
    }
}

void FileConversionDropWell::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // No busy check is needed: clearing the flag is right in either state, and setState() has
    // already cleared it when work began.
    if (m_hovered) {
        m_hovered = false;
        refresh();
    }
}

// ---- The panel ----

FileConversionPanel::FileConversionPanel(FileConversionModel* model, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_embedded(embedded)
    , m_ownAppearance(std::make_unique<MemorySystemAppearance>())
    , m_appearance(*m_ownAppearance)
{
    // m_appearance refers to the object m_ownAppearance holds. Members are initialised in the
    // order of their declaration, so m_ownAppearance must stay declared before m_appearance.
    setObjectName(QStringLiteral("file-conversion-panel"));
    build();
    refresh();
}

FileConversionPanel::FileConversionPanel(FileConversionModel* model, bool embedded, SystemAppearance& appearance,
                                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_embedded(embedded)
    , m_appearance(appearance)
{
    // Only a reference to the caller's appearance is kept, and m_ownAppearance stays empty, so
    // that object must outlive the panel.
    setObjectName(QStringLiteral("file-conversion-panel"));
    build();
    refresh();
}

FileConversionPanel::~FileConversionPanel() = default;

FileConversionModel* FileConversionPanel::model() const
{
    return m_model;
}

// Creates each widget once and connects the signals; what depends on the model's state is left to
// refresh(). It must not run twice, since it would install a second set of widgets and
// connections.
void FileConversionPanel::build()
{
    // Starts without a parent because its owner depends on the mode: the scroll area takes it when
    // embedded, the panel itself otherwise. Both happen near the end of this method.
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("file-conversion-column"));
    setTextColor(m_column, DeskToolStyle::primary());
    m_column->setFont(DeskToolStyle::body());
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* headerSymbol = new NativeSymbol(QStringLiteral("arrow.triangle.2.circlepath.document"), 16, QFont::Normal,
                                          m_column);
    setTextColor(headerSymbol, DeskToolStyle::secondary());
    header->addWidget(headerSymbol);
    header->addWidget(styledText(tr("File converter"), DeskToolStyle::heading(), DeskToolStyle::primary(), m_column));
    header->addStretch(1);
    header->addSpacing(8);
    header->addWidget(styledText(tr("On your computer"), DeskToolStyle::caption(), DeskToolStyle::secondary(), m_column));
    column->addLayout(header);
    column->addWidget(divider(m_column));

    m_well = new FileConversionDropWell(m_appearance, m_column);
    // Drag events reach the well only when it accepts drops. The filter below then passes them to
    // the panel's eventFilter(), which can ask the model.
    m_well->setAcceptDrops(true);
    m_well->installEventFilter(this);
    connect(m_well, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->chooseSource();
    });
    column->addWidget(m_well);

    auto* output = new QVBoxLayout;
    output->setSpacing(6);
    auto* formatRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_formatRow = formatRow;
    formatRow->setSpacing(12);
    m_formatLabel = styledText(tr("Format"), DeskToolStyle::body(), DeskToolStyle::primary(), m_column);
    formatRow->addWidget(m_formatLabel);
    formatRow->addStretch(1);
    m_picker = new QComboBox(m_column);
    m_picker->setObjectName(QStringLiteral("formatPicker"));
    m_picker->setAccessibleName(tr("Output format"));
    m_picker->setMinimumWidth(120);
    m_picker->setMaximumWidth(180);
    m_picker->setFixedWidth(160);
    // The column's light text reaches the picker, but its face and list are
    // drawn in the button and base roles, which would be the system's light
    // ones in the dock's popover: the picker takes the dark field palette.
    m_picker->setPalette(SettingsStyle::palette());
    // activated is emitted for a user's choice, not for index changes made in code. fillPicker()
    // can thus set the index on each refresh without sending the format back to the model.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The entry's data holds the format's raw value as text, so the choice does not depend on
        // the translated title or the row number. Text that gives no format is ignored.
        const std::optional<FileConversionFormat> format =
            fromRawValue<FileConversionFormat>(m_picker->itemData(index).toString());
        if (m_model && format)
            m_model->setFormat(*format);
    });
    formatRow->addWidget(m_picker, 0, Qt::AlignLeft);
    output->addLayout(formatRow);
    m_note = styledText(QString(), DeskToolStyle::caption(), DeskToolStyle::secondary(), m_column);
    m_note->setObjectName(QStringLiteral("formatNote"));
    m_note->setWordWrap(true);
    output->addWidget(m_note);
    column->addLayout(output);

    auto* statusAndActions = new QVBoxLayout;
    statusAndActions->setSpacing(12);
    m_status = new QWidget(m_column);
    m_status->setObjectName(QStringLiteral("file-conversion-status"));
    m_status->setMinimumHeight(34);
    auto* statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(9);
    auto* iconBox = new QWidget(m_status);
    // The spinner and the icon share this fixed box, and refresh() shows one of them at a time, so
    // the text beside it does not shift when work starts or ends.
    iconBox->setFixedSize(17, 18);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivitySpinner(m_appearance, iconBox);
    setTextColor(m_spinner, FileConversionPalette::accent());
    m_statusIcon = new NativeSymbol(QStringLiteral("info.circle"), 14, QFont::Medium, iconBox);
    iconLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    iconLayout->addWidget(m_statusIcon, 0, Qt::AlignCenter);
    statusRow->addWidget(iconBox, 0, Qt::AlignTop);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(4);
    m_statusText = styledText(QString(), DeskToolStyle::body(), FileConversionPalette::secondary(), m_status);
    m_statusText->setWordWrap(true);
    // Model messages and errors are shown as they are, without reading markup in them.
    m_statusText->setTextFormat(Qt::PlainText);
    auto* outputName = new ElidedLabel(Qt::ElideMiddle, m_status);
    outputName->setFont(DeskToolStyle::caption());
    setTextColor(outputName, FileConversionPalette::secondary());
    m_outputName = outputName;
    m_cancellingNote = styledText(tr("Finishing the current image operation…"), DeskToolStyle::caption(),
                            FileConversionPalette::secondary(), m_status);
    statusTexts->addWidget(m_statusText);
    statusTexts->addWidget(m_outputName);
    statusTexts->addWidget(m_cancellingNote);
    statusRow->addLayout(statusTexts, 1);
    statusAndActions->addWidget(m_status);

    auto* actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions = actions;
    actions->setSpacing(12);
    // Cancel and Reveal have a row of their own, so they stay side by side when relayout() turns
    // the outer actions layout into a column.
    auto* secondary = new QHBoxLayout;
    secondary->setSpacing(10);
    m_cancel = secondaryButton(m_appearance, tr("Cancel"), m_column);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancel();
    });
    m_reveal = secondaryButton(m_appearance, tr("Reveal"), m_column);
    m_reveal->setSymbol(QStringLiteral("folder"));
    m_reveal->setToolTip(tr("Show converted copy in Folder"));
    m_reveal->setAccessibleName(tr("Show converted copy in Folder"));
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->reveal();
    });
    secondary->addWidget(m_cancel);
    secondary->addWidget(m_reveal);
    actions->addLayout(secondary);
    actions->addStretch(1);
    // The ampersand doubled: a single one would mark a mnemonic and vanish.
    m_convert = new QPushButton(tr("Convert && Save…"), m_column);
    m_convert->setObjectName(QStringLiteral("convertButton"));
    m_convert->setDefault(true);
    QPalette prominent = m_convert->palette();
    prominent.setColor(QPalette::Button, DeskToolStyle::accent());
    prominent.setColor(QPalette::ButtonText, Qt::black);
    m_convert->setPalette(prominent);
    connect(m_convert, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->chooseDestination();
    });
    actions->addWidget(m_convert, 0, Qt::AlignRight);
    statusAndActions->addLayout(actions);
    column->addLayout(statusAndActions);
    column->addWidget(divider(m_column));

    auto* detailsContent = new QWidget;
    auto* detailsLines = new QVBoxLayout(detailsContent);
    detailsLines->setContentsMargins(0, 0, 0, 0);
    detailsLines->setSpacing(6);
    for (const QString& line : {tr("Processed on this computer. Save creates a separate copy."),
                                tr("One still image or single-page PDF, up to 64 MB / 24 MP. Metadata is removed."),
                                tr("Available formats depend on this computer’s encoders.")}) {
        QLabel* label = styledText(line, DeskToolStyle::caption(), DeskToolStyle::secondary(), detailsContent);
        label->setWordWrap(true);
        detailsLines->addWidget(label);
    }
    m_details = new DisclosureGroup(tr("Conversion details"), detailsContent, 6, m_column);
    m_details->setExpanded(false);
    setTextColor(m_details, DeskToolStyle::secondary());
    column->addWidget(m_details);
    // When embedded, spare height gathers below the details instead of spreading the rows apart.
    column->addStretch(m_embedded ? 1 : 0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The column's width is set by the outer layout or the scroll area, so its resize event is the
    // moment to decide anew whether rows must stack.
    m_column->installEventFilter(this);
    if (m_embedded) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_column->setAutoFillBackground(false);
        // The column takes the viewport's width however narrow, so that its
        // rows stack instead of scrolling sideways.
        m_column->setMinimumWidth(1);
        // The scroll area becomes the column's parent and owner here.
        m_scroll->setWidget(m_column);
        outer->addWidget(m_scroll);
    } else {
        m_column->setParent(this);
        outer->addWidget(m_column);
        setMinimumWidth(280);
        setMaximumWidth(440);
        // With a fixed vertical policy the layout around the panel holds it to the height from
        // sizeHint(), which follows the column's content.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    if (m_model) {
        // All these signals lead to one full refresh, so none needs to know which widgets it
        // affects. A braced list in a loop needs one common type; a signal with a different
        // signature must be connected separately.
        for (auto signal : {&FileConversionModel::sourceChanged, &FileConversionModel::formatChanged,
                            &FileConversionModel::outputChanged, &FileConversionModel::messageChanged,
                            &FileConversionModel::busyChanged, &FileConversionModel::cancellingChanged,
                            &FileConversionModel::errorChanged})
            connect(m_model, signal, this, &FileConversionPanel::refresh);
    }
    // Motion is read in refresh() and transparency in paintEvent(); refresh() ends with an update,
    // so one connection covers both.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &FileConversionPanel::refresh);
}

void FileConversionPanel::fillPicker()
{
    // Without a model PDF is the sole entry, and the index set at the end leaves it unchosen.
    const QList<FileConversionFormat> formats = m_model ? m_model->destinations()
                                                        : QList<FileConversionFormat>{FileConversionFormat::pdf};
    QStringList wanted;
    for (FileConversionFormat format : formats)
        wanted.append(rawValue(format));
    QStringList present;
    for (int i = 0; i < m_picker->count(); ++i)
        present.append(m_picker->itemData(i).toString());
    // The entries are rebuilt only when the formats or their order differ, so ordinary refreshes
    // leave the list alone. Filling an empty combo box selects its first entry, which is why the
    // index must be set after this block.
    if (present != wanted) {
        m_picker->clear();
        for (FileConversionFormat format : formats)
            m_picker->addItem(title(format), rawValue(format));
    }
    // A format this machine cannot write has no entry, so none is shown as
    // chosen.
    m_picker->setCurrentIndex(m_model ? m_picker->findData(rawValue(m_model->format())) : -1);
}

QString FileConversionPanel::statusSymbol() const
{
    // The checks run by priority: an error outranks work in progress, which outranks a finished
    // output. An output still held while new work runs thus shows the hourglass, not the
    // checkmark.
    if (!m_model)
        return QStringLiteral("info.circle");
    if (m_model->error())
        return QStringLiteral("exclamationmark.circle");
    if (m_model->isBusy())
        return QStringLiteral("hourglass");
    if (m_model->output())
        return QStringLiteral("checkmark.circle");
    return QStringLiteral("info.circle");
}

QColor FileConversionPanel::statusColor() const
{
    // Busy has no colour of its own: during work the colour still follows the error or output, if
    // the model holds one, and is secondary otherwise.
    if (m_model && m_model->error())
        return FileConversionPalette::error();
    if (m_model && m_model->output())
        return FileConversionPalette::success();
    return FileConversionPalette::secondary();
}

// Derives the whole display from the model and the drag flag and changes neither, so it can be
// called at any time after build(), also repeatedly. With a null model it shows an idle form
// without source, output or error.
void FileConversionPanel::refresh()
{
    const bool busy = m_model && m_model->isBusy();
    const std::optional<QUrl> source = m_model ? m_model->source() : std::nullopt;
    const std::optional<QUrl> output = m_model ? m_model->output() : std::nullopt;
    const std::optional<QString> error = m_model ? m_model->error() : std::nullopt;
    const bool cancelling = m_model && m_model->isCancelling();

    // The drag look is held back while busy, yet m_targeted itself is kept, so it can appear if
    // work ends during the drag.
    m_well->setState(source, m_targeted && !busy, busy);
    fillPicker();
    m_picker->setEnabled(!busy);
    m_note->setText(formatNote(m_model ? m_model->format() : FileConversionFormat::png));

    // A message alone does not bring up this row; it takes a source, running work or an error.
    m_status->setVisible(source || busy || error);
    // With reduced motion the spinner stays hidden and the still icon, an hourglass unless there
    // is an error, takes its place.
    const bool spinning = busy && !m_appearance.reduceMotion();
    m_spinner->setVisible(spinning);
    m_statusIcon->setVisible(!spinning);
    m_statusIcon->setSymbol(statusSymbol());
    setTextColor(m_statusIcon, statusColor());
    // An error replaces the model's message instead of joining it.
    m_statusText->setText(error ? *error : (m_model ? m_model->message() : QString()));
    setTextColor(m_statusText, statusColor());
    m_outputName->setVisible(bool(output));
    m_outputName->setText(output ? QFileInfo(output->toLocalFile()).fileName() : QString());
    m_outputName->setToolTip(output ? output->toLocalFile() : QString());
    m_cancellingNote->setVisible(cancelling);

    m_cancel->setVisible(busy);
    // Cancel stays visible but cannot be pressed again while a cancellation is under way; the note
    // set above tells why the wait goes on.
    m_cancel->setEnabled(!cancelling);
    m_reveal->setVisible(bool(output));
    m_convert->setEnabled(source && !busy);
    // Must follow the visibility changes above, because relayout() counts only the buttons that
    // are not hidden.
    relayout();
    update();
}

void FileConversionPanel::relayout()
{
    // In a narrow surface the picker goes under its caption and Convert
    // under the secondary buttons, at the trailing edge.
    const int room = m_column->width() - 40;
    // The 40 taken off the column's width is its two 20-pixel margins. With a caption 48 wide and
    // the picker at 160, the row needs 48 + 12 + 160 = 220, so it stays horizontal from a column
    // width of 260.
    const bool formatFits = room >= m_formatLabel->sizeHint().width() + 12 + m_picker->width();
    m_formatRow->setDirection(formatFits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_formatRow->setSpacing(formatFits ? 12 : 8);
    int secondaryWidth = 0;
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the panel has not been shown yet, and the first layout would leave out a button that is
    // about to appear.
    for (QWidget* button : {static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_reveal)})
        if (!button->isHidden())
            secondaryWidth += button->sizeHint().width() + 10;
    // With Cancel alone at 70 and Convert at 130, the sum is 70 + 10 + 12 + 130 = 222; less room
    // than that puts Convert below.
    const bool actionsFit = room >= secondaryWidth + 12 + m_convert->sizeHint().width();
    m_actions->setDirection(actionsFit ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_actions->setSpacing(actionsFit ? 12 : 10);
}

bool FileConversionPanel::isFormatRowStacked() const
{
    return m_formatRow->direction() == QBoxLayout::TopToBottom;
}

bool FileConversionPanel::areActionsStacked() const
{
    return m_actions->direction() == QBoxLayout::TopToBottom;
}

bool FileConversionPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the event goes on to the base class below, so the column still
    // handles it.
    if (watched == m_column && event->type() == QEvent::Resize)
        relayout();
    if (watched != m_well)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A drag without URLs is refused at once and the well keeps its look. Returning true here,
        // as in the cases below, ends the handling, so the well does not see the event itself.
        if (!drag->mimeData()->hasUrls()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        m_targeted = true;
        refresh();
        return true;
    }
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        // A drag that leaves sends no drop, so the highlight has to be taken back here.
        m_targeted = false;
        refresh();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Cleared before the model is asked, so a refresh set off by its signals during
        // acceptDrop() already draws the well without the highlight.
        m_targeted = false;
        // The model decides whether the URLs are usable. A refusal, or having no model, is
        // reported to the drag's source as ignored.
        const bool taken = m_model && m_model->acceptDrop(drop->mimeData()->urls());
        if (taken)
            drop->acceptProposedAction();
        else
            drop->ignore();
        // Needed even when the drop is refused: the model may then send no signal, and the
        // highlight would remain.
        refresh();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QSize FileConversionPanel::sizeHint() const
{
    if (m_embedded)
        return QWidget::sizeHint();
    // 364 is the well's preferred 324 plus the column's two 20-pixel margins. An embedded panel
    // uses its layout's hint instead, since the scroll area can take any height.
    return QSize(364, m_column->sizeHint().height());
}

void FileConversionPanel::paintEvent(QPaintEvent*)
{
    // An embedded panel paints no backdrop and leaves that to the surface it sits in.
    if (m_embedded)
        return;
    QPainter painter(this);
    DeskToolBackdrop::paint(painter, rect(), m_appearance.reduceTransparency());
}

} // namespace pierlane
