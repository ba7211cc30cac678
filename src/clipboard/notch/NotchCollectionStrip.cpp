/*
 * Draws the notch's capsule strip and rebuilds its whole row of child widgets from one Fields
 * value. The constructor and setFields both end in rebuild, which lays out either the tab switcher
 * or a plain count, then the selection text and the action buttons. Clicks run the callbacks held
 * in Fields; the strip alters no collection itself. NotchStripButton passes its hover and press
 * state to a NotchPressFeedback and reads back scale, opacity and brightness when it paints. The
 * shelf helper at the end is independent of the widgets.
 */
#include "clipboard/notch/NotchCollectionStrip.h"

#include "widgets/kit/NotchDigitsLabel.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "notch/tabs/NotchStyle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pierlane {

namespace {

constexpr int spacing = 4;
constexpr int padding = 4;
constexpr int labelSpacing = 5;
constexpr int labelPadding = 7;
constexpr int switcherHeight = 24;
// As wide as a symbol-only switcher button: 7 + 12 + 7 = 26, so icon buttons of both kinds match.
const QSize actionFrame(26, 24);

// The counts' font; the counts draw each digit in a cell of one width, so a
// changing count keeps its place whatever the font's own digits do.
QFont digits(double points, QFont::Weight weight)
{
    return NativeTypography::systemFont(points, weight);
}

// The collection's symbol and size when the tab offers no switching.
class CountView : public QWidget {
public:
    CountView(const QString& symbol, int count, QWidget* parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_text(QString::number(count))
    {
        // Lets the mouse through to the strip, since the count is not a control.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // countLabel() reads this name back, so the wording here is also what that accessor
        // returns.
        setAccessibleName(QString::number(count) + QStringLiteral(" items"));
        setFont(digits(10, QFont::Medium));
    }

    QSize sizeHint() const override
    {
        // Rounded up, because a fractional digit width cut down to whole pixels would clip the
        // last digit. A text 13.2 wide counts as 14, giving 14 + 12 + 5 + 14 = 45.
        const int text = int(std::ceil(NotchDigitsLabel::digitsWidth(font(), m_text)));
        return {labelPadding * 2 + NotchCollectionStrip::symbolSize + labelSpacing + text, switcherHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = NotchCollectionStrip::symbolSize;
        const QRectF symbol(labelPadding, (height() - side) / 2, side, side);
        PierLaneIcon::paint(painter, symbol, m_symbol, side, Qt::white);
        painter.setFont(font());
        painter.setPen(Qt::white);
        // The rectangle runs past the widget's right edge; with left alignment only its start
        // matters, here x = 7 + 12 + 5 = 24.
        NotchDigitsLabel::paintDigits(painter, QRectF(symbol.right() + labelSpacing, 0, width(), height()),
                                      Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_symbol;
    QString m_text;
};

} // namespace

QString NotchCollectionStrip::collectionSymbol(NotchActivity activity)
{
    switch (activity) {
    case NotchActivity::music:
        return QStringLiteral("music.note");
    case NotchActivity::agenda:
        return QStringLiteral("calendar");
    case NotchActivity::camera:
        return QStringLiteral("camera");
    case NotchActivity::recording:
        return QStringLiteral("record.circle");
    case NotchActivity::usage:
        return QStringLiteral("person.2");
    case NotchActivity::script:
        return QStringLiteral("text.alignleft");
    case NotchActivity::buddy:
        return QStringLiteral("face.smiling");
    case NotchActivity::routines:
        return QStringLiteral("square.stack.3d.up");
    case NotchActivity::focus:
        return QStringLiteral("timer");
    case NotchActivity::home:
        return QStringLiteral("house");
    case NotchActivity::files:
        return QStringLiteral("doc.on.doc");
    case NotchActivity::clipboard:
        return QStringLiteral("doc.on.clipboard");
    }
    // Reached only by a value outside the enumerators above. With no default case, a compiler can
    // warn when a new activity lacks a symbol.
    return {};
}

QString NotchCollectionStrip::selectAllText(int count, int selectionCount)
{
    // Compares counts, not identities, so selectionCount has to refer to the same visible items as
    // count. With 5 items, 5 selected reads "Deselect all" and 4 selected reads "Select all
    // visible items". Zero of zero also compares equal, but rebuild() disables the button then.
    return selectionCount == count ? QStringLiteral("Deselect all") : QStringLiteral("Select all visible items");
}

QString NotchCollectionStrip::removeLabel(int selectionCount)
{
    return QStringLiteral("Remove ") + QString::number(selectionCount) + QStringLiteral(" selected items");
}

QList<NotchActivity> NotchCollectionStrip::switcherTabs()
{
    // rebuild() walks this list, so its order is both the order on screen and the order at the
    // front of buttons().
    return {NotchActivity::home, NotchActivity::files, NotchActivity::clipboard};
}

NotchCollectionStrip::NotchCollectionStrip(Fields fields, QWidget* parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
{
    setObjectName(identifier);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(height);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(padding, 0, padding, 0);
    m_row->setSpacing(spacing);
    // Needs m_row and m_fields in place. m_appearance is still null here, so the first buttons get
    // theirs when setAppearance() is called.
    rebuild();
}

void NotchCollectionStrip::setFields(Fields fields)
{
    // Replaces every field at once: a callback left empty in the new value removes its button,
    // even if the previous value had it.
    m_fields = std::move(fields);
    rebuild();
}

void NotchCollectionStrip::setAppearance(SystemAppearance* appearance)
{
    // Each button follows the appearance's Reduce Motion and Increase
    // Contrast itself, as they change.
    m_appearance = appearance;
    // The cast holds because rebuild() puts nothing but NotchStripButton objects into m_buttons.
    // Buttons built later take the stored m_appearance instead.
    for (QAbstractButton* button : std::as_const(m_buttons))
        static_cast<NotchStripButton*>(button)->setAppearance(appearance);
}

QList<QAbstractButton*> NotchCollectionStrip::buttons() const
{
    return m_buttons;
}

QString NotchCollectionStrip::countLabel() const
{
    return m_countView ? m_countView->accessibleName() : QString();
}

QString NotchCollectionStrip::selectionText() const
{
    return m_selection ? m_selection->text() : QString();
}

QSize NotchCollectionStrip::sizeHint() const
{
    // The width follows the current row, while the height is the constant the constructor also
    // fixed.
    return {m_row->sizeHint().width(), height};
}

void NotchCollectionStrip::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // Spacing and stretch items have no widget. The widget goes through deleteLater() because a
    // button's own click may have led here through setFields(), and deleting it at once would
    // destroy an object still emitting its signal.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared along with the two pointers below, so that the accessors and setAppearance() never
    // reach widgets waiting for deletion.
    m_buttons.clear();
    m_countView = nullptr;
    m_selection = nullptr;

    const Fields& f = m_fields;
    if (f.navigate) {
        for (NotchActivity tab : switcherTabs()) {
            // When the strip's activity is not one of the switcher's tabs, no button is
            // highlighted, checked or given the count.
            const bool own = tab == f.activity;
            auto* button = new NotchStripButton(collectionSymbol(tab), this);
            button->setAppearance(m_appearance);
            button->setObjectName(identifier + QLatin1Char('.') + rawValue(tab));
            button->setFont(digits(11, QFont::Medium));
            button->setCountText(own ? QString::number(f.count) : QString());
            button->setHighlighted(own);
            button->setToolTip(rawValue(tab));
            button->setAccessibleName(rawValue(tab));
            button->setAccessibilityValue(own ? QString::number(f.count) + QStringLiteral(" items") : QString());
            // The own tab reads as the selected one.
            button->setCheckable(true);
            button->setChecked(own);
            // A checkable button has already toggled itself when clicked arrives, so the state is
            // put back first, before navigate runs and possibly replaces the row.
            connect(button, &QAbstractButton::clicked, this, [this, tab, button, own] {
                // A press never changes which tab reads as selected: the
                // tab that is switched to builds a strip of its own.
                button->setChecked(own);
                if (m_fields.navigate)
                    m_fields.navigate(tab);
            });
            m_row->addWidget(button);
            m_buttons.append(button);
        }
    } else {
        m_countView = new CountView(collectionSymbol(f.activity), f.count, this);
        m_row->addWidget(m_countView);
    }
    m_row->addSpacing(2);
    // Takes up the spare width, pushing the selection text and the actions to the trailing edge.
    m_row->addStretch(1);
    if (f.selectionCount >= 1) {
        m_selection = new NotchDigitsLabel(QString::number(f.selectionCount) + QStringLiteral(" selected"), this);
        m_selection->setTextFormat(Qt::PlainText);
        m_selection->setFont(digits(9, QFont::Normal));
        QPalette palette = m_selection->palette();
        palette.setColor(QPalette::WindowText, NotchStyle::secondary());
        m_selection->setPalette(palette);
        m_row->addWidget(m_selection);
    }
    // An action's presence depends on its callback, its enabled state on the counts. With 5 items
    // and 2 selected, select all and remove are enabled and view is disabled; with 1 selected all
    // three are enabled. The order of these blocks is the order on screen and in buttons().
    if (f.selectAll) {
        const QString text = selectAllText(f.count, f.selectionCount);
        m_buttons.append(actionButton(QStringLiteral("checkmark"), f.selectAll, f.count != 0, text, text,
                                      identifier + QStringLiteral(".SelectAll")));
    }
    if (f.removeSelection)
        m_buttons.append(actionButton(QStringLiteral("trash"), f.removeSelection, f.selectionCount != 0,
                                      QStringLiteral("Remove selected references; originals stay in place"),
                                      removeLabel(f.selectionCount), identifier + QStringLiteral(".Remove")));
    if (f.viewSelection)
        m_buttons.append(actionButton(QStringLiteral("eye"), f.viewSelection, f.selectionCount == 1,
                                      QStringLiteral("View selected clip"), QStringLiteral("View selected clip"),
                                      identifier + QStringLiteral(".View")));
    if (f.openLibrary)
        m_buttons.append(actionButton(QStringLiteral("square.grid.2x2"), f.openLibrary, true,
                                      QStringLiteral("Open clipboard library"),
                                      QStringLiteral("Open clipboard library"), libraryIdentifier));
    // sizeHint() depends on the row just built, so the parent layout has to ask again.
    updateGeometry();
}

// Builds a button, adds it at the row's current end and returns it for the caller to append to
// m_buttons; calls must therefore follow the display order.
NotchStripButton* NotchCollectionStrip::actionButton(const QString& symbol, const Action& action, bool enabled,
                                                     const QString& help, const QString& label, const QString& name)
{
    auto* button = new NotchStripButton(symbol, this);
    button->setAppearance(m_appearance);
    button->setObjectName(name);
    button->setFixedFrame(actionFrame);
    button->setEnabled(enabled);
    button->setToolTip(help);
    button->setAccessibleName(label);
    // Captures a copy of the action, which stays valid while it runs even if it calls setFields()
    // and so replaces m_fields.
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    m_row->addWidget(button);
    return button;
}

void NotchCollectionStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    // Half the height gives fully round ends: 14 for a strip 28 high.
    const double radius = outer.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(outer, radius, radius);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.72f));
    // The hairline lies inside the capsule's edge.
    const QRectF inner = outer.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen straddles its path, so the half-pixel inset makes the line fill the
    // outermost pixel instead of being half cut off. The inner height of 27 gives a radius of
    // 13.5.
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

NotchStripButton::NotchStripButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_feedback(new NotchPressFeedback(*this))
{
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Qt updates isDown() before emitting either signal, so one handler serves both. Dragging off
    // a held button emits released, and dragging back emits pressed, so the look follows the
    // pointer.
    for (auto signal : {&QAbstractButton::pressed, &QAbstractButton::released})
        connect(this, signal, this, [this] { m_feedback->follow(m_hovered, isDown()); });
}

void NotchStripButton::setAccessibilityValue(const QString& value)
{
    m_value = value;
    // Screen readers read the description after the name.
    setAccessibleDescription(value);
}

QSize NotchStripButton::sizeHint() const
{
    // A default QSize is invalid, so buttons without a fixed frame fall through to the measured
    // width: 26 for the symbol alone, 45 with a count 13.2 wide.
    if (m_frame.isValid())
        return m_frame;
    int width = labelPadding * 2 + NotchCollectionStrip::symbolSize;
    if (!m_countText.isEmpty())
        width += labelSpacing + int(std::ceil(NotchDigitsLabel::digitsWidth(font(), m_countText)));
    return {width, switcherHeight};
}

void NotchStripButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Comes before any drawing, so that the capsule, surface, symbol, count and border share the
    // scale.
    m_feedback->applyScale(painter, box);
    if (m_highlighted) {
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, 0.12f));
    }
    NotchPressStyle::paintSurface(painter, box, m_feedback->surfaceOpacity());
    // The hover's brightness is added to each channel of the ink, as it is
    // to the companion controls' labels.
    QColor ink = WidgetStyle::brightened(NotchPressStyle::content(), m_feedback->brightness());
    // The opacity goes into the ink, so it reaches the symbol and count while the highlight
    // capsule above keeps its own fill.
    ink.setAlphaF(float(currentOpacity()));
    const double side = NotchCollectionStrip::symbolSize;
    const double content =
        side + (m_countText.isEmpty() ? 0 : labelSpacing + NotchDigitsLabel::digitsWidth(font(), m_countText));
    // Centres symbol and count as one group, also when the layout makes the button wider than its
    // hint. At 26 wide without a count this gives (26 - 12) / 2 = 7, the label padding.
    const double left = (box.width() - content) / 2;
    PierLaneIcon::paint(painter, QRectF(left, (box.height() - side) / 2, side, side), m_symbol, side, ink);
    if (!m_countText.isEmpty()) {
        painter.setFont(font());
        painter.setPen(ink);
        NotchDigitsLabel::paintDigits(painter, QRectF(left + side + labelSpacing, 0, box.width(), box.height()),
                                      Qt::AlignLeft | Qt::AlignVCenter, m_countText);
    }
    NotchPressStyle::paintBorder(painter, box, currentBorderOpacity());
}

double NotchStripButton::currentOpacity() const
{
    return m_feedback->opacity();
}

std::optional<double> NotchStripButton::currentBorderOpacity() const
{
    return m_feedback->borderOpacity();
}

void NotchStripButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_feedback->follow(m_hovered, isDown());
    QAbstractButton::enterEvent(event);
}

void NotchStripButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_feedback->follow(m_hovered, isDown());
    QAbstractButton::leaveEvent(event);
}

void NotchStripButton::changeEvent(QEvent* event)
{
    // Enabling or disabling happens without any pointer event, so the feedback is told here as
    // well.
    if (event->type() == QEvent::EnabledChange)
        m_feedback->follow(m_hovered, isDown());
    QAbstractButton::changeEvent(event);
}

void NotchStripButton::hideEvent(QHideEvent* event)
{
    // A button that comes back does not start in the hover state.
    m_hovered = false;
    // Resets the feedback instead of calling follow(), since hiding ends the interaction.
    m_feedback->reset();
    QAbstractButton::hideEvent(event);
}

namespace NotchShelfSelection {

QList<QUrl> removing(const QSet<QUrl>& selection, const QList<QUrl>& shelf)
{
    // Builds a new list and leaves the shelf argument as it is. Every copy of a selected URL goes:
    // a shelf of A, B, A, C with A selected gives B, C. Selected URLs that are not on the shelf
    // have no effect, and an empty selection returns the whole shelf.
    QList<QUrl> kept;
    kept.reserve(shelf.size());
    for (const QUrl& url : shelf) {
        if (!selection.contains(url))
            kept.append(url);
    }
    return kept;
}

} // namespace NotchShelfSelection

} // namespace pierlane
