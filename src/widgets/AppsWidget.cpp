/*
 * Lays out a centred row of icon buttons, one per shortcut that fits, and builds a menu listing
 * all of them. Both read configuration(), which prefers the content configuration over the
 * store's. Nothing is patched in place: a new width, a new content configuration or a store change
 * while no content configuration is set sends control to rebuild(), which replaces the whole row.
 * Clicks and menu actions go back to the store through guarded pointers.
 */
#include "widgets/AppsWidget.h"

#include "dock/model/DockStore.h"
#include "platform/ApplicationName.h"
#include "widgets/kit/MenuText.h"
#include "widgets/utility/AppIconCache.h"
#include "widgets/kit/ViewRelease.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace pierlane {

namespace {

// Replaces each pixel's colour with its qGray() weight and keeps its alpha, so pure red (255, 0,
// 0) becomes grey 87. The conversion comes first because the loop reads each row as
// unpremultiplied 32-bit QRgb values.
QImage appsWidgetGreyed(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

AppShortcutButton::AppShortcutButton(const AppShortcut& shortcut, double iconSize, bool monochrome, QWidget* parent)
    : QAbstractButton(parent)
    , m_shortcut(shortcut)
    , m_iconSize(iconSize)
    , m_monochrome(monochrome)
{
    const QString name = AppsWidget::displayName(shortcut);
    setToolTip(name);
    setAccessibleName(QStringLiteral("Open ") + name);
    setFixedSize(slotWidth, slotHeight);
    setFocusPolicy(Qt::TabFocus);
}

QSize AppShortcutButton::sizeHint() const
{
    return {slotWidth, slotHeight};
}

void AppShortcutButton::paintEvent(QPaintEvent*)
{
    // A size that is not finite falls back to the slot width, as std::clamp cannot repair NaN. A
    // 24-point icon lands at x = (34 - 24) / 2 = 5 and y = (36 - 24) / 2 = 6; one larger than the
    // slot gets negative offsets and is cut at the widget's edges.
    const double side = std::isfinite(m_iconSize) ? std::clamp(m_iconSize, 1.0, 512.0) : double(slotWidth);
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    // Rounded up, so a 23.5-point icon asks for 24 and is scaled down rather than up.
    const int pixels = int(std::ceil(side));
    const QPixmap pixmap = AppIconCache::image(m_shortcut.path).pixmap(QSize(pixels, pixels), devicePixelRatioF());
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.7);
    if (m_monochrome)
        painter.drawImage(target, appsWidgetGreyed(pixmap.toImage()));
    else
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

AppsWidget::AppsWidget(DockStore& store, double width, double padding, std::optional<DockConfiguration> contentConfiguration,
                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_width(width)
    , m_padding(padding)
    , m_contentConfiguration(std::move(contentConfiguration))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&store, &DockStore::configurationChanged, this, [this] {
        // With a content configuration set, the store's changes do not affect what is drawn.
        if (!m_contentConfiguration)
            rebuild();
    });
    rebuild();
}

int AppsWidget::slotCount(double width, double padding)
{
    // A width of 170 with padding 10 gives 150 / 34 = 4.41, so 4 slots. The checks run on the
    // double because converting an out-of-range or non-finite value to int is undefined.
    const double fitting = std::trunc((width - 2 * padding) / AppShortcutButton::slotWidth);
    if (!std::isfinite(fitting) || fitting < 1)
        return 1;
    // More fitting than shortcuts can ever exist draw nothing more.
    return fitting > DockStore::maximumShortcuts ? int(DockStore::maximumShortcuts) : int(fitting);
}

QString AppsWidget::displayName(const AppShortcut& shortcut)
{
    return ApplicationName::of(shortcut.path);
}

void AppsWidget::setWidgetWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
}

void AppsWidget::setContentConfiguration(const std::optional<DockConfiguration>& configuration)
{
    if (configuration == m_contentConfiguration)
        return;
    // Setting nullopt returns the face to the store's configuration and its change signal.
    m_contentConfiguration = configuration;
    rebuild();
}

DockConfiguration AppsWidget::configuration() const
{
    return m_contentConfiguration ? *m_contentConfiguration : m_store.displayedConfiguration();
}

QList<AppShortcutButton*> AppsWidget::buttons() const
{
    return m_row ? m_row->findChildren<AppShortcutButton*>(QString(), Qt::FindDirectChildrenOnly)
                 : QList<AppShortcutButton*>();
}

void AppsWidget::rebuild()
{
    // Deleting the row also deletes its layout and buttons, so pointers obtained earlier from
    // buttons() are invalid after this.
    delete m_row;
    m_row = new QWidget(this);
    layout()->addWidget(m_row);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This stretch and its twin after the loop share the spare width, which centres the buttons.
    row->addStretch(1);
    const DockConfiguration shown = configuration();
    const bool monochrome = shown.iconStyle == DockIconStyle::monochrome;
    const int fitting = slotCount(m_width, m_padding);
    QPointer<DockStore> store(&m_store);
    for (qsizetype i = 0; i < shown.shortcuts.size() && i < fitting; ++i) {
        const AppShortcut shortcut = shown.shortcuts.at(i);
        auto* button = new AppShortcutButton(shortcut, shown.iconSize, monochrome, m_row);
        // The shortcut is captured by value, so a click opens what the button shows whatever the
        // configuration has become.
        connect(button, &QAbstractButton::clicked, this, [store, shortcut] {
            if (store)
                store->openApp(shortcut);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}

std::unique_ptr<QMenu> AppsWidget::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // The caller owns the menu and may keep it beyond the store's life, so each action tests this
    // pointer first.
    QPointer<DockStore> store(&m_store);
    for (const AppShortcut& shortcut : configuration().shortcuts) {
        menu->addAction(literalMenuText(displayName(shortcut)), [store, shortcut] {
            if (store)
                store->openApp(shortcut);
        });
    }
    menu->addSeparator();
    menu->addAction(editTitle, [store] {
        if (store && store->showEditor)
            store->showEditor();
    });
    return menu;
}

void AppsWidget::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = makeContextMenu();
    {
        // exec() runs a nested event loop in which the row may be rebuilt. The menu's actions
        // carry their own shortcut copies and do not depend on the buttons. The hold lasts exactly
        // as long as that loop.
        const ViewRelease::NestedLoopHold hold(this);
        menu->exec(event->globalPos());
    }
    event->accept();
}

} // namespace pierlane
