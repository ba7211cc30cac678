// The details panel as widgets: one column of the content items over the desk
// tools' backdrop, drawn in the dark scheme whatever the desktop's.
#include "widgets/WidgetDetails.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// The backdrop is painted by the panel itself, so the child controls draw over it. The
// transparency choice is fixed at construction; another choice takes a new panel.
class DetailsPanel : public QWidget {
public:
    DetailsPanel(bool reduceTransparency, QWidget* parent)
        : QWidget(parent)
        , m_reduceTransparency(reduceTransparency)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DeskToolBackdrop::paint(painter, QRectF(rect()), m_reduceTransparency);
    }

private:
    bool m_reduceTransparency;
};

// The file's button of a shelf row: a click opens the file, a drag carries
// the file's URL out of the panel.
class ShelfFileButton : public QPushButton {
public:
    ShelfFileButton(const QUrl& url, QWidget* parent)
        : QPushButton(parent)
        , m_url(url)
    {
    }

    const QUrl& url() const { return m_url; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The drag distance is measured from here, and a drag needs the left button, so presses of
        // other buttons leave the position alone.
        if (event->button() == Qt::LeftButton)
            m_pressPosition = event->position().toPoint();
        QPushButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 across
        // and 5 down begins a drag, while 4 and 5 does not. Until then the base class handles the
        // move as part of an ordinary press.
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
            QPushButton::mouseMoveEvent(event);
            return;
        }
        // A drag is no click: release the pressed state before the drag runs.
        setDown(false);
        auto* data = new QMimeData;
        data->setUrls({m_url});
        // The drag takes ownership of the MIME data, and Qt disposes of the drag object itself.
        // exec returns when the drag has ended; offering the copy action alone keeps the drop
        // target from asking for a move of the file.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl m_url;
    QPoint m_pressPosition;
};

// Starts from the given palette, so roles not named here keep their colours.
QPalette darkPalette(const QPalette& base)
{
    QPalette palette = base;
    const QColor primary = WidgetStyle::primary(true);
    // The text roles are set group by group because the disabled group gets a dimmer colour of its
    // own below.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, primary);
        palette.setColor(group, QPalette::Text, primary);
        palette.setColor(group, QPalette::ButtonText, primary);
        palette.setColor(group, QPalette::BrightText, primary);
    }
    const QColor disabled = WidgetStyle::tertiary(true);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Without a group argument setColor writes all three groups, so from here on disabled controls
    // share the colours of the active ones.
    palette.setColor(QPalette::Window, WidgetStyle::surface());
    palette.setColor(QPalette::Base, WidgetStyle::inner());
    palette.setColor(QPalette::AlternateBase, WidgetStyle::inner());
    palette.setColor(QPalette::Button, WidgetStyle::control());
    palette.setColor(QPalette::Light, WidgetStyle::hover());
    palette.setColor(QPalette::Midlight, WidgetStyle::hover());
    palette.setColor(QPalette::Mid, WidgetStyle::control());
    palette.setColor(QPalette::Dark, WidgetStyle::surface());
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::ToolTipBase, WidgetStyle::inner());
    palette.setColor(QPalette::ToolTipText, primary);
    palette.setColor(QPalette::PlaceholderText, WidgetStyle::secondary(true));
    palette.setColor(QPalette::Highlight, WidgetStyle::blue());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

QFont detailsPanelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    // The size is in pixels, so the 10 of captionPointSize gives text 10 pixels high whatever the
    // font DPI of the screen.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void useSecondary(QWidget* widget)
{
    // Works on a copy of the palette the widget has now, so the widget must already have inherited
    // the panel's dark colours. WindowText is the role a label draws its text with.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, WidgetStyle::secondary(true));
    widget->setPalette(palette);
}

QLabel* makeLabel(const WidgetDetailsItem& item, QWidget* parent)
{
    auto* label = new QLabel(item.text, parent);
    // Wrapping makes the label's height depend on its width, which is why makePanel asks the
    // layout for a height at the panel's width.
    label->setWordWrap(true);
    // A label guesses the format by default; plain text keeps a file name or service message
    // containing tags from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("widget-details-text"));
    // The item's font counts for notes alone. The other roles, and a note in the body font, keep
    // the font inherited from the panel.
    if (item.role == WidgetDetailsItem::Role::note) {
        switch (item.font) {
        case WidgetDetailsItem::Font::body:
            break;
        case WidgetDetailsItem::Font::caption:
            label->setFont(detailsPanelFont(label->font(), WidgetDetails::captionPointSize));
            break;
        case WidgetDetailsItem::Font::caption2:
            label->setFont(detailsPanelFont(label->font(), WidgetDetails::captionPointSize, QFont::Medium));
            break;
        }
    }
    if (item.secondary)
        useSecondary(label);
    if (!item.help.isEmpty())
        label->setToolTip(item.help);
    return label;
}

QPushButton* makeButton(const WidgetDetailsItem& item, QWidget* parent)
{
    auto* button = new QPushButton(item.text, parent);
    button->setEnabled(item.enabled);
    if (!item.help.isEmpty())
        button->setToolTip(item.help);
    if (item.action) {
        // The callback is copied because the item belongs to a list that is gone once makePanel
        // returns, while the button lives on.
        const std::function<void()> action = item.action;
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    }
    return button;
}

// A label with a pair of step buttons that keep the value inside its range.
QWidget* makeStepper(const WidgetDetailsItem& item, QWidget* parent)
{
    // The item's minimum must not exceed its maximum, since std::clamp is undefined for a reversed
    // range.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("widget-details-stepper"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(item.text, row);
    label->setTextFormat(Qt::PlainText);
    auto* down = new QToolButton(row);
    down->setText(QStringLiteral("\u2212"));
    down->setObjectName(QStringLiteral("widget-details-stepper-decrement"));
    auto* up = new QToolButton(row);
    up->setText(QStringLiteral("+"));
    up->setObjectName(QStringLiteral("widget-details-stepper-increment"));
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(down);
    layout->addWidget(up);

    // The control keeps the value it last set; the store is written on each step.
    auto value = std::make_shared<int>(std::clamp(item.value, item.minimum, item.maximum));
    // Everything the closures need is copied out of the item, which does not outlive the building
    // of the panel.
    const int minimum = item.minimum;
    const int maximum = item.maximum;
    const auto setValue = item.setValue;
    const auto labelFor = item.labelFor;
    // Disables the button that has no room left; with equal limits both are disabled.
    auto refresh = [value, minimum, maximum, down, up] {
        down->setEnabled(*value > minimum);
        up->setEnabled(*value < maximum);
    };
    // Both click handlers hold a copy of this closure, but the copies share one integer through
    // the pointer, so minus and plus count on the same value.
    auto step = [=](int delta) {
        const int next = std::clamp(*value + delta, minimum, maximum);
        // At a limit nothing is written: with a range of 1 to 5 and a value of 5, a step up clamps
        // 6 back to 5 and stops here.
        if (next == *value)
            return;
        *value = next;
        if (setValue)
            setValue(next);
        // Runs after setValue, so a label built from stored state can already see the new value.
        // Without labelFor the first text stays.
        if (labelFor)
            label->setText(labelFor(next));
        refresh();
    };
    QObject::connect(down, &QToolButton::clicked, row, [step] { step(-1); });
    QObject::connect(up, &QToolButton::clicked, row, [step] { step(1); });
    // A value that starts at a limit needs its button disabled before the first click.
    refresh();
    return row;
}

QWidget* makeShelfRow(const WidgetDetailsItem& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("widget-details-shelf-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Made before the file's button because its size hint goes into the width left for the name.
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("widget-details-shelf-remove"));
    remove->setIcon(SymbolCatalog::icon(QStringLiteral("xmark"), WidgetStyle::primary(true), 12));
    remove->setToolTip(item.help);
    remove->setAutoRaise(true);
    if (item.remove) {
        const std::function<void()> action = item.remove;
        QObject::connect(remove, &QToolButton::clicked, remove, [action] { action(); });
    }

    auto* file = new ShelfFileButton(item.url, row);
    file->setObjectName(QStringLiteral("widget-details-shelf-file"));
    // Keeps the full name for assistive tools, as the visible text may be shortened below.
    file->setAccessibleName(item.text);
    // One line: a long name is cut in the middle of what fits beside the
    // remove button.
    const int available = static_cast<int>(WidgetDetails::panelWidth - 2 * WidgetDetails::inset)
        - remove->sizeHint().width() - layout->spacing();
    // The panel's 310 less two insets of 20 leaves 270; a remove button 22 wide and the spacing of
    // 8 would leave 240 for the file.
    file->setMaximumWidth(available);
    file->setText(item.text);
    // The full text is set first so that the size hint less the text's own width gives what the
    // style adds around it. With a hint of 150 for a text of 120 the padding is 30, and a button
    // limited to 240 elides its text to 210. The lower bound of 0 covers a style whose padding
    // exceeds the space.
    const int padding = file->sizeHint().width() - file->fontMetrics().horizontalAdvance(item.text);
    file->setText(file->fontMetrics().elidedText(item.text, Qt::ElideMiddle, std::max(available - padding, 0)));
    if (item.action) {
        const std::function<void()> action = item.action;
        QObject::connect(file, &QPushButton::clicked, file, [action] { action(); });
    }

    layout->addWidget(file, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// The item list is read once per call, so later changes to the list need a new panel. The parent
// owns the result; with a null parent the caller does.
QWidget* WidgetDetails::makePanel(const WidgetDetailsContext& context, QWidget* parent)
{
    auto* panel = new DetailsPanel(context.reduceTransparency, parent);
    panel->setObjectName(QStringLiteral("widget-details"));
    // Palette and font come before the children: the title, the caption notes and the secondary
    // labels derive theirs from what they inherit at the moment they are made.
    panel->setPalette(darkPalette(panel->palette()));
    panel->setFont(detailsPanelFont(QApplication::font(), bodyPointSize));
    panel->setFixedWidth(static_cast<int>(panelWidth));

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(static_cast<int>(inset), static_cast<int>(inset), static_cast<int>(inset),
                               static_cast<int>(inset));
    column->setSpacing(static_cast<int>(spacing));

    // The qualified call is needed because the local variable being declared already hides the
    // function of the same name.
    auto* title = new QLabel(::pierlane::title(context.widget.kind), panel);
    title->setObjectName(QStringLiteral("widget-details-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(detailsPanelFont(panel->font(), titlePointSize, QFont::Bold));
    column->addWidget(title);

    // The returned list lives until the loop ends, so the builders may take items by reference but
    // must copy what their handlers keep. With no store in the context the list is empty and the
    // panel shows its title alone.
    for (const WidgetDetailsItem& item : content(context)) {
        switch (item.role) {
        case WidgetDetailsItem::Role::text:
        case WidgetDetailsItem::Role::description:
        case WidgetDetailsItem::Role::note:
        case WidgetDetailsItem::Role::status:
            column->addWidget(makeLabel(item, panel));
            break;
        case WidgetDetailsItem::Role::button:
            // Left alignment keeps the button at its natural width instead of stretching it across
            // the column.
            column->addWidget(makeButton(item, panel), 0, Qt::AlignLeft);
            break;
        case WidgetDetailsItem::Role::stepper:
            column->addWidget(makeStepper(item, panel));
            break;
        case WidgetDetailsItem::Role::shelfRow:
            column->addWidget(makeShelfRow(item, panel));
            break;
        case WidgetDetailsItem::Role::view:
            // This leaves the switch, not the loop: an item without a maker, or whose maker
            // returns null, is skipped and the following items still appear.
            if (!item.makeView)
                break;
            if (QWidget* view = item.makeView(panel)) {
                if (item.height)
                    view->setFixedHeight(static_cast<int>(*item.height));
                column->addWidget(view);
            }
            break;
        }
    }
    // Fixed width; the height the content needs at that width.
    const int width = static_cast<int>(panelWidth);
    // Brings the layout up to date before it is measured, as the panel has not been shown yet.
    column->activate();
    // Wrapped labels make the height depend on the width, so it is asked for at 310; a column
    // without them uses its plain size hint. Both figures include the margins.
    panel->resize(width, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                     : column->totalSizeHint().height());
    return panel;
}

} // namespace pierlane
