/*
 * Draws a launcher button for a desk tool and routes its click and menu items to a set of
 * replaceable callbacks. The kind, fixed at construction, selects the texts, the symbol, the
 * callback and whether there is a context menu. The preview, live and snapshot states are checked
 * when a click or menu item fires, so a new environment takes effect without rebuilding the face.
 * The metrics height decides the symbol size and the caption, while positions come from the
 * widget's current rectangle.
 */
#include "widgets/DeskToolLaunchWidget.h"

#include "dock/model/DeskTools.h"
#include "tools/OCRHotKey.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetStyle.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

constexpr int titleSize = 12;
constexpr int launchCaptionSize = 10;

// Calling an empty std::function throws, so an action that is not set is skipped.
void call(const std::function<void()>& action)
{
    if (action)
        action();
}

// A text that names a text-recognition hot key, with the key written the way
// this desktop writes it ("Ctrl+Shift+1").
QString withHotKey(const QString& text, OCRShortcut shortcut)
{
    const QKeySequence keys(OCRHotKey::keyCombination(shortcut));
    return text + QStringLiteral(" \u00B7 ") + keys.toString(QKeySequence::NativeText);
}

} // namespace

DeskToolLaunchWidget::Actions DeskToolLaunchWidget::Actions::opening(DeskTools* tools)
{
    // Leaves each callback empty, which open() and the menu items treat as nothing to do.
    if (!tools)
        return {};
    // The values fill the struct by position, so their order must match the declaration of
    // Actions. The first six share one type, and a swap among them would compile and open the
    // wrong tool. The lambdas hold a plain pointer, so the tools must outlive their use.
    return {
        [tools] { tools->showRecorder(); },
        [tools] { tools->captureFullScreenText(); },
        [tools] { tools->captureSelectedAreaText(); },
        [tools] { tools->showTextRecognition(); },
        [tools] { tools->showLocalUtilities(); },
        [tools] { tools->showPDFWorkbench(); },
        [tools](bool models) { tools->showTeleprompter(models); },
    };
}

DeskToolLaunchWidget::DeskToolLaunchWidget(WidgetKind kind, WidgetMetrics metrics, bool preview, DeskTools* tools,
                                           QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_metrics(metrics)
    , m_preview(preview)
    , m_actions(Actions::opening(tools))
{
    setToolTip(tooltip(kind));
    setAccessibleName(accessibilityLabel(kind));
    setAccessibleDescription(accessibilityHint(kind));
    // Like other dock controls, a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    // The button also emits clicked when Space is pressed on it, so the keyboard passes through
    // the same check in open().
    connect(this, &QAbstractButton::clicked, this, &DeskToolLaunchWidget::open);
}

DeskToolLaunchWidget::~DeskToolLaunchWidget() = default;

void DeskToolLaunchWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    update();
}

void DeskToolLaunchWidget::setActions(Actions actions)
{
    m_actions = std::move(actions);
}

QString DeskToolLaunchWidget::caption(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::screenRecorder:
        return QStringLiteral("Record screen video");
    case WidgetKind::ocr:
        return withHotKey(QStringLiteral("Copy screen text"), OCRShortcut::fullScreen);
    case WidgetKind::localUtilities:
        return QStringLiteral("Checksums, text & time");
    case WidgetKind::pdfWorkbench:
        return QStringLiteral("Work with local PDFs");
    case WidgetKind::teleprompter:
        return QStringLiteral("Read at your pace");
    default:
        return QStringLiteral("Open tool");
    }
}

bool DeskToolLaunchWidget::showsCaption(double height)
{
    // Uses the same limit as symbolSize(): at 70 the caption shows beside a symbol of 20, at 69.5
    // there is no caption and the symbol is 17.
    return height >= tallHeight;
}

double DeskToolLaunchWidget::symbolSize(double height)
{
    return height < tallHeight ? 17 : 20;
}

QString DeskToolLaunchWidget::tooltip(WidgetKind kind)
{
    // A click on this kind copies text at once and opens no window, so the text names the action
    // and its hot key instead of "Open" and a title.
    if (kind == WidgetKind::ocr)
        return withHotKey(QStringLiteral("Copy screen text"), OCRShortcut::fullScreen);
    return QStringLiteral("Open ") + title(kind);
}

QString DeskToolLaunchWidget::accessibilityLabel(WidgetKind kind)
{
    if (kind == WidgetKind::ocr)
        return QStringLiteral("Copy text from screen");
    return QStringLiteral("Open ") + title(kind);
}

QString DeskToolLaunchWidget::accessibilityHint(WidgetKind kind)
{
    if (kind == WidgetKind::ocr)
        return QStringLiteral("Reads the entire display and copies recognized text.");
    return QStringLiteral("Opens a separate tool window.");
}

bool DeskToolLaunchWidget::canOpen(bool preview, bool live, bool snapshot)
{
    return !preview && live && !snapshot;
}

bool DeskToolLaunchWidget::canUseMenu(bool preview, bool live)
{
    return !preview && live;
}

QFont DeskToolLaunchWidget::titleFont() const
{
    QFont result = font();
    // The size is in pixels, so it does not follow the screen's font resolution as a point size
    // would.
    result.setPixelSize(titleSize);
    result.setWeight(QFont::Medium);
    return result;
}

QFont DeskToolLaunchWidget::captionFont() const
{
    QFont result = font();
    result.setPixelSize(launchCaptionSize);
    result.setWeight(QFont::Normal);
    return result;
}

void DeskToolLaunchWidget::open()
{
    if (!canOpen(m_preview, m_environment.widgetLive, m_environment.widgetSnapshot))
        return;
    switch (m_kind) {
    case WidgetKind::screenRecorder:
        call(m_actions.showRecorder);
        break;
    case WidgetKind::ocr:
        call(m_actions.captureFullScreen);
        break;
    case WidgetKind::localUtilities:
        call(m_actions.showLocalUtilities);
        break;
    case WidgetKind::pdfWorkbench:
        call(m_actions.showPDFWorkbench);
        break;
    case WidgetKind::teleprompter:
        // This callback takes an argument and does not fit call(), so the test for an empty one is
        // made here.
        if (m_actions.showTeleprompter)
            m_actions.showTeleprompter(false);
        break;
    // Other kinds still get a face with general texts, but their click does nothing.
    default:
        break;
    }
}

std::unique_ptr<QMenu> DeskToolLaunchWidget::makeContextMenu()
{
    // The null result is what makes contextMenuEvent() pass the event on.
    if (m_kind != WidgetKind::ocr)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    // The items stay in the menu of a preview or a face that is not live;
    // there they do nothing, like the click.
    const auto usable = [this] { return canUseMenu(m_preview, m_environment.widgetLive); };
    // The check runs when the item is triggered, so a face that stops being live while the menu is
    // open does nothing. Passing this as the context drops the connection if the face is deleted.
    menu->addAction(withHotKey(QStringLiteral("Copy text from area…"), OCRShortcut::region), this, [this, usable] {
        if (usable())
            call(m_actions.captureSelectedArea);
    });
    menu->addAction(QStringLiteral("Choose image or region…"), this, [this, usable] {
        if (usable())
            call(m_actions.showTextRecognition);
    });
    return menu;
}

QSize DeskToolLaunchWidget::sizeHint() const
{
    // Rounded up so that fractional metrics are not cut off: a width of 120.4 asks for 121.
    return QSize(int(std::ceil(m_metrics.width)), int(std::ceil(m_metrics.height)));
}

void DeskToolLaunchWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    const bool dark = m_environment.darkAppearance;

    // The symbol, vertically centred at the leading edge.
    const double glyph = symbolSize(m_metrics.height);
    const QRectF symbolFrame(area.left(), area.center().y() - glyph / 2, glyph, glyph);
    SymbolCatalog::paint(p, symbolFrame, symbol(m_kind), glyph, WidgetStyle::blue());

    // The title over the optional caption, the pair centred vertically, each
    // one line cut short at the trailing edge.
    const QFont titleFont = this->titleFont();
    const QFont captionFont = this->captionFont();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF captionMetrics(captionFont);
    const bool withCaption = showsCaption(m_metrics.height);
    // The gap counts only with a caption. With line heights of 15 and 12 the block is 15 + 3 + 12
    // = 30 high and starts 15 above the centre.
    const double textHeight
        = titleMetrics.height() + (withCaption ? lineSpacing + captionMetrics.height() : 0);
    // With a symbol of 20 the text starts 28 from the leading edge; on a face narrower than that
    // the width is held at zero instead of going negative.
    const double left = symbolFrame.right() + spacing;
    const double width = std::max(0.0, area.right() - left);
    double top = area.center().y() - textHeight / 2;

    p.setFont(titleFont);
    p.setPen(WidgetStyle::primary(dark));
    // Drawing at a point places the baseline there, so the ascent is added to get from the top of
    // the line to it.
    p.drawText(QPointF(left, top + titleMetrics.ascent()),
               titleMetrics.elidedText(title(m_kind), Qt::ElideRight, width));
    if (withCaption) {
        // Moves down by the same title height and gap that were counted in textHeight, which keeps
        // the pair centred.
        top += titleMetrics.height() + lineSpacing;
        p.setFont(captionFont);
        p.setPen(WidgetStyle::secondary(dark));
        p.drawText(QPointF(left, top + captionMetrics.ascent()),
                   captionMetrics.elidedText(caption(m_kind), Qt::ElideRight, width));
    }
}

void DeskToolLaunchWidget::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = makeContextMenu();
    if (!menu) {
        // No items of its own: the frame's menu is shown.
        event->ignore();
        return;
    }
    // exec() runs an event loop of its own until the menu closes, and other events are handled
    // meanwhile. The hold has to exist before that loop starts and lasts until this function
    // returns.
    const ViewRelease::NestedLoopHold hold(this);
    menu->exec(event->globalPos());
}

} // namespace pierlane
