/*
 * Shows one clip as a row with a thumbnail or kind symbol, three lines of text and the copy and
 * details buttons. The constructor builds the fixed parts once and fill() puts the item's values
 * into them, again whenever setItem() brings a different item. A drag overlay lies over the
 * content button and takes its left presses, so clicking and dragging share one area. Each way to
 * copy, select or remove ends in the callbacks the owner passed in, and the card changes no
 * history itself. Selection, hover and contrast are plain flags that paintEvent() turns into
 * background, bar and outline.
 */
#include "clipboard/views/ClipboardManagerCard.h"

#include "clipboard/ClipboardManagerDateText.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace pierlane {

namespace {

constexpr int previewSide = 56;
constexpr double cornerRadius = 8;

// White at 36 % opacity, so the ink takes on some of whatever background the row has.
QColor tertiary()
{
    return QColor::fromRgbF(1, 1, 1, 0.36f);
}

// The label belongs to `parent`. Only the text colour of its palette is replaced.
QLabel* line(const QFont& font, const QColor& colour, QWidget* parent, int lines = 1)
{
    // Clip texts are shown as they are, never read as markup, and never take
    // more lines than their place has.
    auto* label = new LineLimitedLabel(lines, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Presses reach the content button beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Changes one role and keeps the others; a fresh palette would lose the colours the widget already
// has.
void setInk(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Rounds the thumbnail's corners.
class RoundedFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The mask cuts off child widgets as well, which painting rounded corners in the frame would
    // not do. It has to be made again for each size, as it does not scale with the widget.
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

ClipboardManagerCardContent::ClipboardManagerCardContent(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// At least 72 high, so the 56-point preview keeps some air even when the text is short; taller
// text makes the button grow.
QSize ClipboardManagerCardContent::sizeHint() const
{
    const QSize inner = layout() ? layout()->sizeHint() : QSize();
    return QSize(inner.width(), std::max(72, inner.height()));
}

// A width of 0 lets the row shrink below the natural width of its texts, so a long title cannot
// force the window wider.
QSize ClipboardManagerCardContent::minimumSizeHint() const
{
    return QSize(0, 72);
}

QString ClipboardManagerCard::kindWord(ClipboardManagerKind kind)
{
    return clipboardManagerKindWord(kind);
}

QString ClipboardManagerCard::kindSymbol(ClipboardManagerKind kind)
{
    return clipboardManagerKindSymbol(kind);
}

// For files the summary is the list of names: /tmp/a.txt and /tmp/b.txt give "a.txt, b.txt". A
// file clip without valid URLs falls through to the text, then the URL, then the fixed words, so
// the result has a fallback in each case. Only that second path is cut to summaryCharacters; for
// names the label's line limit does the work.
QString ClipboardManagerCard::summary(const ClipboardManagerItem& item)
{
    if (item.kind == ClipboardManagerKind::file) {
        const QList<QUrl> urls =
            ClipboardManagerPasteboardPolicy::validatedFileURLs(item.originalFileURLs.value_or(QStringList()))
                .value_or(QList<QUrl>());
        if (!urls.isEmpty()) {
            QStringList names;
            for (const QUrl& url : urls)
                names.append(QFileInfo(url.path()).fileName());
            return names.join(QStringLiteral(", "));
        }
    }
    const QString base = item.originalText ? *item.originalText
        : item.originalURL                 ? *item.originalURL
                                           : QStringLiteral("Original image");
    return clipboardManagerPrefix(base, summaryCharacters);
}

// Keeps the title on one line and free of tabs, which a menu reads as the start of the shortcut
// column. Each character is replaced on its own, so a CR LF pair becomes two spaces.
QString ClipboardManagerCard::menuTitle(const QString& text)
{
    QString title = literalMenuText(text);
    for (QChar c : {QChar('\t'), QChar('\n'), QChar('\r'), QChar(0x2028), QChar(0x2029)})
        title.replace(c, QLatin1Char(' '));
    return title;
}

ClipboardManagerCard::ClipboardManagerCard(const ClipboardManagerItem& item, bool selected, Actions actions,
                                           bool copied, ClipboardManagerThumbnailDecoder& decoder, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_selected(selected)
    , m_actions(std::move(actions))
    , m_copied(copied)
    , m_decoder(decoder)
{
    // One element holding the card's buttons, selected while the card is.
    exposeSelectionToAccessibility(
        QString::fromLatin1(staticMetaObject.className()),
        {QAccessible::ListItem,
         [](const QWidget* widget) { return static_cast<const ClipboardManagerCard*>(widget)->selected(); }, false});
    // Makes Qt repaint the card when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(12);

    m_content = new ClipboardManagerCardContent(this);
    m_content->setToolTip(QStringLiteral("Click to copy · Drag to another app"));
    // Each callback may be empty and is checked when it is called, here and below.
    connect(m_content, &QAbstractButton::clicked, this, [this] {
        if (m_actions.copy)
            m_actions.copy();
    });
    auto* label = new QHBoxLayout(m_content);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(14);
    m_previewFrame = new RoundedFrame(m_content);
    m_previewFrame->setFixedSize(previewSide, previewSide);
    // Lets presses on the picture through, as the text labels do.
    m_previewFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(m_previewFrame);
    new QVBoxLayout(m_previewFrame);
    m_previewFrame->layout()->setContentsMargins(0, 0, 0, 0);
    label->addWidget(m_previewFrame, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = line(NativeTypography::systemFont(13, QFont::Medium), DeskToolStyle::primary(), m_content);
    m_summary = line(DeskToolStyle::caption(), DeskToolStyle::secondary(), m_content, 2);
    m_meta = line(NativeTypography::systemFont(10), tertiary(), m_content);
    column->addWidget(m_title);
    column->addWidget(m_summary);
    column->addWidget(m_meta);
    // The text column takes all the spare width, and the preview keeps its fixed size.
    label->addLayout(column, 1);
    row->addWidget(m_content, 1);

    const CompanionControlStyle style{true, DeskToolStyle::primary(), 0, std::nullopt};
    // The overlay is a child of the card and not of the content button, and is in no layout;
    // eventFilter() gives it its place. It gets the same copy action, because a left click lands
    // on it and not on the button beneath.
    m_drag = new ClipboardDragSource(m_item, [this] {
        if (m_actions.copy)
            m_actions.copy();
    }, this);
    m_drag->raise();
    // Installed only after the overlay exists, since the filter uses m_drag without a check.
    m_content->installEventFilter(this);

    m_copy = new CompanionButton(style, this);
    m_copy->setFixedSize(30, 30);
    m_copy->setSymbolSize(14);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_actions.copy)
            m_actions.copy();
    });
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_details = new CompanionButton(style, this);
    m_details->setFixedSize(30, 30);
    m_details->setSymbolSize(14);
    m_details->setSymbol(QStringLiteral("sidebar.right"));
    m_details->setToolTip(QStringLiteral("View details"));
    setInk(m_details, QPalette::ButtonText, DeskToolStyle::secondary());
    connect(m_details, &QAbstractButton::clicked, this, [this] {
        if (m_actions.select)
            m_actions.select();
    });
    row->addWidget(m_details, 0, Qt::AlignVCenter);
    // Needs all the child widgets above, so it comes last.
    fill();
}

// Safe to repeat: it updates the existing widgets and swaps the preview only when the item gains
// or loses its thumbnail. At most one of m_thumbnail and m_symbol is set afterwards.
void ClipboardManagerCard::fill()
{
    const QString title = m_item.title();
    m_title->setText(title);
    m_summary->setText(summary(m_item));
    m_meta->setText(kindWord(m_item.kind) + QStringLiteral("  ·  ") + clipboardManagerCaptureTimeText(m_item.added));
    m_content->setAccessibleName(QStringLiteral("Copy %1").arg(title));
    m_content->setObjectName(QStringLiteral("clipboard.card.copy.") + clipboardManagerIdText(m_item.id));
    m_details->setAccessibleName(QStringLiteral("View details for %1").arg(title));

    if (m_item.thumbnailPNG) {
        // Deleting a widget also takes it out of the frame's layout. The pointer is cleared so
        // that a later switch back to a symbol makes a new one.
        delete m_symbol;
        m_symbol = nullptr;
        if (!m_thumbnail) {
            // The size passed is twice the frame's side: 2 × 56 = 112.
            m_thumbnail = new ClipboardManagerThumbnail(*m_item.thumbnailPNG, 2 * previewSide,
                                                        ClipboardManagerThumbnail::ContentMode::fit, m_decoder,
                                                        m_previewFrame);
            m_previewFrame->layout()->addWidget(m_thumbnail);
        } else {
            m_thumbnail->setData(*m_item.thumbnailPNG);
        }
    } else {
        delete m_thumbnail;
        m_thumbnail = nullptr;
        if (!m_symbol) {
            m_symbol = new NativeSymbol(QString(), 20, QFont::Medium, m_previewFrame);
            setInk(m_symbol, m_symbol->foregroundRole(), DeskToolStyle::secondary());
            m_previewFrame->layout()->addWidget(m_symbol);
            m_previewFrame->layout()->setAlignment(m_symbol, Qt::AlignCenter);
        }
        m_symbol->setSymbol(kindSymbol(m_item.kind));
    }
    // The copy button's accessible name contains the title, so it has to follow the new item too.
    restyleCopy();
}

// Sets icon, colour, tooltip and accessible name together, so they agree on whether the clip was
// just copied.
void ClipboardManagerCard::restyleCopy()
{
    const QString title = m_item.title();
    m_copy->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    setInk(m_copy, QPalette::ButtonText, m_copied ? DeskToolStyle::accent() : DeskToolStyle::secondary());
    m_copy->setToolTip(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy original"));
    m_copy->setAccessibleName(m_copied ? QStringLiteral("Copied %1").arg(title) : QStringLiteral("Copy %1").arg(title));
}

void ClipboardManagerCard::setItem(const ClipboardManagerItem& item)
{
    // An equal item changes nothing, which spares the texts and the thumbnail a needless update.
    if (item == m_item)
        return;
    m_item = item;
    // The overlay holds its own copy of the item; without this line a drag would still carry the
    // old clip.
    m_drag->setItem(item);
    fill();
}

bool ClipboardManagerCard::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay lies exactly over the content button wherever the layout puts it.
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_drag->setGeometry(m_content->geometry());
    return QWidget::eventFilter(watched, event);
}

void ClipboardManagerCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    // Comes after the new value is stored, because the accessibility callback from the constructor
    // reads selected().
    announceSelectionChange(this);
}

void ClipboardManagerCard::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    // Only the copy button shows this state, so the card itself needs no repaint.
    restyleCopy();
}

void ClipboardManagerCard::setIncreasedContrast(bool increased)
{
    if (m_increasedContrast == increased)
        return;
    m_increasedContrast = increased;
    update();
}

// The caller decides how long the menu lives, through `parent` or by deleting it. The actions are
// tied to the card as their context and stop working once it is destroyed.
QMenu* ClipboardManagerCard::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Copy original"), this, [this] {
        if (m_actions.copy)
            m_actions.copy();
    });
    menu->addAction(QStringLiteral("View details"), this, [this] {
        if (m_actions.select)
            m_actions.select();
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Remove from history"), this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    remove->setProperty("destructive", true);
    return menu;
}

void ClipboardManagerCard::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu must delete itself on closing; otherwise each right
    // click would leave one more menu among the card's children.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ClipboardManagerCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void ClipboardManagerCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void ClipboardManagerCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // Selection wins over hover: a selected card looks the same with the pointer over it.
    if (m_selected)
        painter.fillPath(shape, DeskToolStyle::selection());
    else if (m_hovered)
        painter.fillPath(shape, DeskToolStyle::hover());
    if (!m_selected)
        return;
    // The bar leaves 16 points free above and below. A card 80 high gets a bar of 48 starting at
    // 16; one of 32 or less gets a height of 0, not a negative one.
    const double barHeight = std::max(0.0, card.height() - 32);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, (card.height() - barHeight) / 2, 2, barHeight), 1, 1);
    painter.fillPath(bar, DeskToolStyle::accent());
    if (m_increasedContrast) {
        QColor outline = DeskToolStyle::primary();
        outline.setAlphaF(0.5);
        QPen pen(outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        QPainterPath inner;
        // The pen is 1 wide and centred on its path, so the path moves in by half a point to keep
        // the whole line inside the card. The radius shrinks by the same half, from 8 to 7.5, to
        // stay parallel to the edge.
        inner.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
        painter.drawPath(inner);
    }
}

} // namespace pierlane
