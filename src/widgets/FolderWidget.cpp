/*
 * Draws the folder face and runs its menu. The name is looked up afresh for each paint and each
 * label refresh, so a rename signalled by the pins shows up without any cached text. The widget's
 * configuration is copied at construction, so the pinned state and caption stay fixed for the life
 * of the face. A left press arms the face, and a release inside it builds a new menu and runs it
 * until it closes. The menu's actions hold guarded pointers and copied values rather than the face
 * itself.
 */
#include "widgets/FolderWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/FolderPins.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPointer>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double folderFaceSymbolSize = 18;
constexpr double folderFaceSpacing = 9;
constexpr double folderFaceLineSpacing = 3;

// Starts from the application font, so the family follows the user's setting, while the pixel size
// stays the same whatever the configured point size.
QFont folderFaceNameFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

FolderWidget::FolderWidget(DockStore& store, const DockWidget& widget, WidgetMetrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_widget(widget)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("FolderWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // The store may have no pins; the face then shows the stored name and gets no rename updates.
    // The store is held by reference and must outlive the face.
    if (FolderPins* pins = m_store.folders())
        connect(pins, &FolderPins::namesChanged, this, &FolderWidget::refreshLabels);
    refreshLabels();
}

void FolderWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    update();
}

QString FolderWidget::name() const
{
    if (const FolderPins* pins = m_store.folders()) {
        const auto found = pins->names().constFind(m_widget.id);
        if (found != pins->names().constEnd())
            return *found;
    }
    return m_widget.folderName.value_or(FolderPins::chooseName);
}

void FolderWidget::refreshLabels()
{
    // The painted text needs no copy here, since paintEvent calls name() and caption() itself.
    setAccessibleName(name());
    setToolTip(caption());
    update();
}

std::unique_ptr<QMenu> FolderWidget::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("FolderWidgetMenu"));
    // The id is copied so that no action captures this face; a menu returned to another caller may
    // outlive it.
    const QUuid id = m_widget.id;
    FolderPins* pins = m_store.folders();
    // Opening and revealing need both a pinned folder and the pins that carry them out. The choose
    // or replace item below is added in either case, so the menu is not empty.
    if (pinned() && pins) {
        QPointer<FolderPins> guard(pins);
        menu->addAction(openTitle, [guard, id] {
            if (guard)
                guard->open(id);
        });
        menu->addAction(revealTitle, [guard, id] {
            if (guard)
                guard->reveal(id);
        });
    }
    // The target is fixed as the menu is built.
    const DockContentTarget target = m_contentTarget.value_or(m_store.displayedContentTarget());
    // The guard turns null if the store is destroyed while the menu exists, and the action then
    // does nothing.
    QPointer<DockStore> store(&m_store);
    menu->addAction(pinned() ? replaceTitle : chooseTitle, [store, id, target] {
        if (store)
            store->chooseFolder(id, target);
    });
    return menu;
}

void FolderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont nameFont = folderFaceNameFont();
    const QFont captionFont = NativeTypography::caption();
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF captionMetrics(captionFont);

    const QString first = name();
    const QString second = caption();
    const double textWidth = std::max(nameMetrics.horizontalAdvance(first), captionMetrics.horizontalAdvance(second));
    // The symbol and text are centred as one row. On a face 120 wide, 93 is left for text: text 60
    // wide gives a row of 87 starting at 16.5, while text 200 wide is cut to 93 and the row starts
    // at 0. Below a width of 27 the text gets no room.
    const double available = std::max(0.0, width() - folderFaceSymbolSize - folderFaceSpacing);
    const double rowWidth = folderFaceSymbolSize + folderFaceSpacing + std::min(textWidth, available);
    const double left = std::max(0.0, (width() - rowWidth) / 2);

    const QRectF symbolRect(left, (height() - folderFaceSymbolSize) / 2, folderFaceSymbolSize, folderFaceSymbolSize);
    SymbolCatalog::paint(painter, symbolRect, QStringLiteral("folder.fill"), folderFaceSymbolSize, WidgetStyle::blue());

    const double textLeft = left + folderFaceSymbolSize + folderFaceSpacing;
    const double blockHeight = nameMetrics.height() + folderFaceLineSpacing + captionMetrics.height();
    const double top = (height() - blockHeight) / 2;
    // Both lines share this width, which runs to the right edge of the face, and each is elided to
    // it separately.
    const double lineWidth = std::max(0.0, width() - textLeft);
    painter.setFont(nameFont);
    painter.setPen(WidgetStyle::primary(m_environment.darkAppearance));
    painter.drawText(QRectF(textLeft, top, lineWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(first, Qt::ElideRight, lineWidth));
    painter.setFont(captionFont);
    painter.setPen(WidgetStyle::secondary(m_environment.darkAppearance));
    painter.drawText(QRectF(textLeft, top + nameMetrics.height() + folderFaceLineSpacing, lineWidth,
                            captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(second, Qt::ElideRight, lineWidth));
}

void FolderWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Records that the press began here; the release handler ignores a left release without it.
    m_pressed = true;
    event->accept();
}

void FolderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the bounds check and the menu, so a release outside cancels the click and
    // nothing stays armed while the menu runs.
    m_pressed = false;
    event->accept();
    if (!rect().contains(event->position().toPoint()))
        return;
    // The menu has no parent, so this pointer owns it. exec() blocks in a nested event loop in
    // which other events still reach the application. The hold is declared after the menu and so
    // is released before the menu is destroyed.
    std::unique_ptr<QMenu> menu = makeMenu();
    const ViewRelease::NestedLoopHold hold(this);
    // Below the face where there is room, else above its panel, on the screen.
    menu->exec(WindowPlacement::popoverFrame(menu->sizeHint(), WindowPlacement::panelBand(this), this,
                                             WindowPlacement::PopoverSide::below, 0, Qt::AlignLeft)
                   .topLeft());
}

} // namespace pierlane
