/*
 * Draws the state of an AppWindowService and turns clicks into requests to it. Control runs in a
 * circle: a click calls refresh() or perform(), the service changes its state and signals, and
 * applyState() reads that state again and refits the height. A change of the items rebuilds the
 * rows before that. Showing the popover posts a listing and hiding it stops the service, so the
 * rows are good for one showing only.
 */
#include "dock/apps/AppWindowsPopover.h"

#include "dock/model/OnboardingPermission.h"
#include "dock/visibility/WindowAccess.h"
#include "platform/PermissionSettingsHandoff.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/MenuText.h"
#include "widgets/utility/AppIconCache.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The popover draws in the dark colour scheme.
constexpr bool dark = true;
constexpr int rowHorizontalPadding = 8;
// A row is rowPitch - rowSpacing = 36 pixels high; 4 above and 4 below leave 28, enough for the
// buttons of 26.
constexpr int rowVerticalPadding = 4;
constexpr int rowRadius = 8;
constexpr int glyphSize = 14;
constexpr int closeGlyphSize = 9;
constexpr int spinnerSize = 16;

QFont sizedFont(const QFont& base, int size, QFont::Weight weight = QFont::Normal)
{
    // Sized in pixels, not points, to match the layout constants, which are pixels too.
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// The small indeterminate progress indicator: an arc that turns.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(spinnerSize, spinnerSize);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // 30 degrees every 80 ms make a full turn in 12 steps, a little under a second.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is shown, so a hidden loading row causes no repaints.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(WidgetStyle::secondary(dark), 2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Inset by 2 so that the pen, 2 wide with round caps, is not clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise. The negated start makes
        // the three-quarter arc turn clockwise.
        p.drawArc(box, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// The row's main button: the window's glyph and its title, shortened in the
// middle; the whole area takes clicks.
class FocusButton : public QAbstractButton {
public:
    FocusButton(const AppWindowItem& item, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_item(item)
    {
        // QAbstractButton takes a single '&' in its text as the mark of a keyboard shortcut, so
        // the title is not passed raw. What appears on screen is m_item.title, drawn by
        // paintEvent().
        setText(literalMenuText(item.title));
        setToolTip(QStringLiteral("Show ") + item.title);
        setAccessibleName(item.title);
        setCursor(Qt::PointingHandCursor);
        // Takes the width that the two fixed-size buttons of the row leave over.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QString symbol() const
    {
        return m_item.minimized ? QStringLiteral("minus.rectangle") : QStringLiteral("macwindow");
    }

    QSize sizeHint() const override { return QSize(80, AppWindowsPopover::buttonHeight); }
    // The minimum is the glyph alone, so a long title never widens the row; it is elided instead.
    QSize minimumSizeHint() const override { return QSize(glyphSize, AppWindowsPopover::buttonHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity covers glyph and title alike. Disabled comes first: applyState() disables
        // whole rows while the service is busy, and this is how that shows here.
        if (!isEnabled())
            p.setOpacity(0.5);
        else if (isDown())
            p.setOpacity(0.7);
        const QRectF glyph(0, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        SymbolCatalog::paint(p, glyph, symbol(), glyphSize, WidgetStyle::secondary(dark));
        const int textLeft = glyphSize + 8;
        // Clamped because a button narrower than the glyph and its gap of 8 would give a negative
        // width.
        const QRect textRect(textLeft, 0, std::max(0, width() - textLeft), height());
        p.setFont(font());
        p.setPen(WidgetStyle::primary(dark));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(m_item.title, Qt::ElideMiddle, textRect.width()));
    }

private:
    AppWindowItem m_item;
};

// One window's row on its rounded backing.
class WindowRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(WidgetStyle::inner());
        p.drawRoundedRect(QRectF(rect()), rowRadius, rowRadius);
    }
};

QToolButton* iconButton(const QString& symbol, int glyph, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolCatalog::icon(symbol, WidgetStyle::secondary(dark), glyph));
    button->setIconSize(QSize(glyph, glyph));
    button->setToolTip(toolTip);
    // Keeps the symbol's name readable on the widget, since the icon made from it does not carry
    // it.
    button->setProperty("symbol", symbol);
    return button;
}

} // namespace

// Creates the fixed parts once; later only their visibility, text and size change, and the rows
// are the one part that is rebuilt. `handoff` and `notifications` are kept by address in a click
// handler, so both must outlive the popover. The service is a child of the popover and is
// destroyed with it.
AppWindowsPopover::AppWindowsPopover(RunningDockApp app, PermissionSettingsHandoff& handoff,
                                     AppNotifications& notifications, std::function<void()> close,
                                     std::shared_ptr<AppWindowAccess> access, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_close(std::move(close))
    , m_service(new AppWindowService(std::move(access), this))
{
    setFixedWidth(popoverWidth);
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, WidgetStyle::primary(dark));
    colours.setColor(QPalette::Window, WidgetStyle::surface());
    colours.setColor(QPalette::Base, WidgetStyle::surface());
    colours.setColor(QPalette::Button, WidgetStyle::inner());
    colours.setColor(QPalette::ToolTipText, WidgetStyle::primary(dark));
    colours.setColor(QPalette::ToolTipBase, WidgetStyle::inner());
    setPalette(colours);
    // Set before the children are made, because the sizedFont(font(), ...) calls below start from
    // this font.
    setFont(sizedFont(font(), fontSize));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(spacing);
    m_layout->setAlignment(Qt::AlignTop);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("appIcon"));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setPixmap(AppIconCache::image(m_app.path).pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    m_icon->setScaledContents(true);
    header->addWidget(m_icon);
    m_name = new LineLimitedLabel(1, this);
    m_name->setText(m_app.name);
    m_name->setObjectName(QStringLiteral("appName"));
    m_name->setFont(sizedFont(font(), nameFontSize, QFont::DemiBold));
    header->addWidget(m_name, 1);
    m_refresh = iconButton(QStringLiteral("arrow.clockwise"), glyphSize, QStringLiteral("Refresh windows"), this);
    m_refresh->setObjectName(QStringLiteral("refreshWindows"));
    connect(m_refresh, &QToolButton::clicked, this, &AppWindowsPopover::refresh);
    header->addWidget(m_refresh);
    m_layout->addLayout(header);

    // Loading row.
    m_loadingRow = new QWidget(this);
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, 10, 0, 10);
    loading->addStretch();
    loading->addWidget(new Spinner(m_loadingRow));
    auto* loadingText = new QLabel(QStringLiteral("Loading windows…"), m_loadingRow);
    // Copied from a label that already has its parent, so it carries the colours set above; only
    // the text colour changes. The message and the permission note reuse it.
    QPalette quiet = loadingText->palette();
    quiet.setColor(QPalette::WindowText, WidgetStyle::secondary(dark));
    loadingText->setPalette(quiet);
    loading->addWidget(loadingText);
    loading->addStretch();
    m_layout->addWidget(m_loadingRow);

    // Message.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setPalette(quiet);
    m_layout->addWidget(m_message);

    // Permission block.
    m_permissionBlock = new QWidget(this);
    m_permissionBlock->setObjectName(QStringLiteral("permissionBlock"));
    auto* permission = new QVBoxLayout(m_permissionBlock);
    permission->setContentsMargins(0, 0, 0, 0);
    permission->setSpacing(spacing);
    auto* note = new QLabel(QStringLiteral("Accessibility enables window titles, focusing and minimizing. Screen "
                                           "Recording is not needed for this list."),
                            m_permissionBlock);
    note->setWordWrap(true);
    note->setFont(sizedFont(font(), noteFontSize));
    note->setPalette(quiet);
    permission->addWidget(note);
    auto* permissionButtons = new QHBoxLayout;
    permissionButtons->addStretch();
    auto* enable = new QPushButton(QStringLiteral("Enable Accessibility…"), m_permissionBlock);
    enable->setObjectName(QStringLiteral("enableAccessibility"));
    // No window manager answered: the message line says what PierLane
    // needs. There is no settings program for window access to open.
    const auto settingsFailed = [this] {
        // Written straight to the label, past the service: the next applyState() puts the
        // service's own message back, or hides the line. The height is refitted here because no
        // service signal follows from this.
        m_message->setText(checkText(OnboardingPermission::accessibility));
        m_message->setVisible(true);
        fitHeight();
    };
    connect(enable, &QPushButton::clicked, this, [settingsFailed, handoff = &handoff, notifications = &notifications] {
        if (!WindowAccess::request(*handoff, *notifications))
            settingsFailed();
    });
    enable->setFont(sizedFont(font(), fontSize));
    permissionButtons->addWidget(enable);
    permissionButtons->addStretch();
    permission->addLayout(permissionButtons);
    m_layout->addWidget(m_permissionBlock);

    // Window list.
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("windowList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the width of the viewport, so the titles are elided to fit; horizontal
    // scrolling is switched off.
    m_list->setWidgetResizable(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_listContent = new QWidget(m_list);
    m_listContent->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_listContent);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(rowSpacing);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    m_list->setWidget(m_listContent);
    m_layout->addWidget(m_list);

    // The order matters: applyState() enables or disables the widgets in m_rows, so the new rows
    // must be there first.
    connect(m_service, &AppWindowService::itemsChanged, this, [this] {
        rebuildRows();
        applyState();
    });
    // These signals can share one slot because applyState() reads the whole state each time,
    // whichever of them fired.
    for (auto signal : {&AppWindowService::loadingChanged, &AppWindowService::permissionRequiredChanged,
                        &AppWindowService::messageChanged, &AppWindowService::pendingChanged})
        connect(m_service, signal, this, &AppWindowsPopover::applyState);
    // Coming back to PierLane (for example from the desktop's settings)
    // lists again; the service ignores it while busy.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refresh();
    });
    // Nothing has signalled yet; without this call the message, permission and list parts would
    // all start out visible.
    applyState();
}

AppWindowsPopover::~AppWindowsPopover() = default;

int AppWindowsPopover::listHeight(qsizetype count)
{
    // 7 rows need 7 * 39 = 273 and fit; 8 would need 312 and are held at 280, where the list
    // scrolls. The minimum is taken before narrowing to int, so a large count cannot overflow it.
    return int(std::min<qsizetype>(count * rowPitch, listMaximumHeight));
}

void AppWindowsPopover::refresh()
{
    m_service->refresh(m_app.id);
}

void AppWindowsPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Posted to the event loop, so the listing starts after the show event has been handled. The
    // popover may be hidden again by then, hence the check; if it is destroyed first, the call is
    // dropped.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            refresh();
    });
}

void AppWindowsPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Also forgets the windows, so the ids in the present rows stop working; the next showing
    // lists afresh.
    m_service->stop();
}

void AppWindowsPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), WidgetStyle::surface());
}

void AppWindowsPopover::rebuildRows()
{
    // The rows may be on the call stack (a click that ended in a new list).
    for (QWidget* widget : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row is taken out of the layout and hidden
        // now; otherwise it would still count in the sizes and show beside the new rows.
        m_rowsLayout->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    m_rows.clear();
    for (const AppWindowItem& item : m_service->items()) {
        QWidget* widget = row(item);
        m_rowsLayout->addWidget(widget);
        m_rows.append(widget);
    }
}

// Builds one row. Its click handlers hold their own copy of `item`, so they do not depend on the
// service's list, which may be replaced while the row still exists.
QWidget* AppWindowsPopover::row(const AppWindowItem& item)
{
    auto* widget = new WindowRow(m_listContent);
    widget->setObjectName(QStringLiteral("windowRow"));
    widget->setProperty("windowID", item.id);
    widget->setFixedHeight(rowPitch - rowSpacing);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding, rowVerticalPadding);
    layout->setSpacing(8);

    auto* focus = new FocusButton(item, widget);
    focus->setObjectName(QStringLiteral("focusWindow"));
    focus->setProperty("symbol", focus->symbol());
    connect(focus, &QAbstractButton::clicked, this, [this, item] {
        // The completion captures a copy of m_close and not the popover, which closing may
        // destroy. After a failure the popover stays open, and an empty m_close is skipped.
        m_service->perform(AppWindowAction::focus, item, [close = m_close](bool success) {
            // The popover goes as the window comes to the front.
            if (success && close)
                close();
        });
    });
    layout->addWidget(focus, 1);

    // The icon and tooltip follow the listed state, but both cases send the same action: the
    // worker reads the state again and toggles it.
    auto* minimize = iconButton(item.minimized ? QStringLiteral("arrow.up.right") : QStringLiteral("minus"),
                                glyphSize - 2,
                                item.minimized ? QStringLiteral("Restore window") : QStringLiteral("Minimize window"),
                                widget);
    minimize->setObjectName(QStringLiteral("minimizeWindow"));
    minimize->setFixedSize(buttonWidth, buttonHeight);
    minimize->setEnabled(item.canMinimize);
    // Nothing is left to do on completion: after a success the service lists again, and its
    // signals update the popover.
    connect(minimize, &QToolButton::clicked, this,
            [this, item] { m_service->perform(AppWindowAction::minimize, item, [](bool) {}); });
    layout->addWidget(minimize);

    auto* close = iconButton(QStringLiteral("xmark"), closeGlyphSize, QStringLiteral("Close window"), widget);
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setFixedSize(buttonWidth, buttonHeight);
    close->setEnabled(item.canClose);
    connect(close, &QToolButton::clicked, this,
            [this, item] { m_service->perform(AppWindowAction::close, item, [](bool) {}); });
    layout->addWidget(close);
    return widget;
}

void AppWindowsPopover::applyState()
{
    const AppWindowService& service = *m_service;
    const bool busy = service.loading() || service.pending().has_value();
    m_refresh->setEnabled(!busy);
    // Shown only while there is nothing to list yet. A refresh over existing rows keeps them in
    // place, disabled, so the popover does not jump.
    m_loadingRow->setVisible(service.loading() && service.items().isEmpty());
    m_message->setVisible(service.message().has_value());
    m_message->setText(service.message().value_or(QString()));
    m_permissionBlock->setVisible(service.permissionRequired());
    m_list->setVisible(!service.items().isEmpty());
    m_list->setFixedHeight(listHeight(service.items().size()));
    // Enabling a row does not enable a child that was disabled itself, so a minimise or close
    // button the window does not support stays off.
    for (QWidget* widget : std::as_const(m_rows))
        widget->setEnabled(!busy);
    // Comes last because hidden widgets take no room in the layout; measured earlier, the height
    // would fit the previous state.
    fitHeight();
}

void AppWindowsPopover::fitHeight()
{
    // As tall as the content, at the fixed width.
    m_layout->activate();
    // The wrapped labels grow taller as they get narrower, so the height is asked for at the
    // popover's fixed width. The plain size hint could assume another width.
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(popoverWidth)
                                                     : m_layout->totalSizeHint().height();
    // setFixedHeight() sets both limits, so when both already match there is nothing to change and
    // another round of layout is avoided.
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

} // namespace pierlane
