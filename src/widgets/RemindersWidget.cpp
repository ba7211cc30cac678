/*
 * Shows the first few reminders of the store as rows, each with a round toggle, a title, an
 * optional urgent mark and a detail. The toggles are child buttons while the texts are painted by
 * the widget itself, and rowRect places both so that they line up. A click writes a changed list
 * to the store and touches nothing on the face; remindersChanged then leads to rebuild. rebuild
 * keeps the buttons and their animators as long as the same reminders are shown in the same order,
 * which lets a toggle animate between its two scales.
 */
#include "widgets/RemindersWidget.h"

#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

const Spring reminderToggleSpring{0.28, 0.65};
constexpr double reminderToggleSide = 16;
constexpr double reminderSymbolSize = 12;
constexpr double reminderRowHeight = 16;

QString reminderSymbol(bool complete)
{
    return complete ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

// The round toggle: the symbol at the scale its animator gives.
class ReminderToggle : public QAbstractButton {
public:
    // Holds the animator as a plain pointer and reads it on each paint, so the animator must
    // outlive the button. Each step of the animation triggers a repaint.
    ReminderToggle(Animator* scale, QWidget* parent)
        : QAbstractButton(parent)
        , m_scale(scale)
    {
        setCursor(Qt::PointingHandCursor);
        // A click on a toggle leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        connect(scale, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setLook(const QString& symbol, const QColor& ink)
    {
        m_symbol = symbol;
        m_ink = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moves the origin to the centre and back around the scaling, so the symbol grows in
        // place. A 12-point symbol in the 16-point button can reach a scale of about 1.33 before
        // the button's edge cuts it.
        painter.translate(centre);
        painter.scale(m_scale->value(), m_scale->value());
        painter.translate(-centre);
        const double side = reminderSymbolSize;
        SymbolCatalog::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), m_symbol, side,
                             m_ink);
    }

private:
    Animator* m_scale;
    QString m_symbol;
    QColor m_ink;
};

QFont reminderFont(double size)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(size));
    return font;
}

} // namespace

RemindersWidget::Layout RemindersWidget::layout(double height)
{
    return height < 70 ? Layout{4, 1} : Layout{7, 3};
}

QList<RemindersWidget::Row> RemindersWidget::rows() const
{
    QList<Row> result;
    const QList<LocalReminder>& reminders = m_store.reminders();
    // Takes reminders in store order up to the number the height allows; completed ones are not
    // skipped. An empty store gives no rows.
    const int count = std::min<int>(layout(m_metrics.height).rows, int(reminders.size()));
    for (int i = 0; i < count; ++i) {
        const LocalReminder& reminder = reminders.at(i);
        Row row;
        row.id = reminder.id;
        row.title = reminder.title;
        row.detail = reminder.detail;
        row.symbol = reminderSymbol(reminder.complete);
        row.struck = reminder.complete;
        // Completing an urgent reminder removes its mark, though the reminder itself stays urgent.
        row.urgentMark = reminder.urgent && !reminder.complete;
        row.toggleLabel = QStringLiteral("Complete ") + reminder.title;
        result.append(row);
    }
    return result;
}

RemindersWidget::RemindersWidget(DockStore& store, WidgetMetrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("RemindersWidget"));
    setToolTip(helpText);
    // The store is kept by reference and must outlive this widget.
    connect(&m_store, &DockStore::remindersChanged, this, &RemindersWidget::rebuild);
    rebuild();
}

void RemindersWidget::setEnvironment(const WidgetEnvironment& environment)
{
    // Stored before rebuild, which hands the setting to any animators it creates; the loop covers
    // those that already exist.
    m_environment = environment;
    for (Animator* scale : std::as_const(m_scales))
        scale->setReduceMotion(environment.reduceMotion);
    rebuild();
}

QAbstractButton* RemindersWidget::toggle(int index) const
{
    return index >= 0 && index < m_toggles.size() ? m_toggles.at(index) : nullptr;
}

double RemindersWidget::toggleScale(int index) const
{
    // Gives the scale the toggle is heading for, not the one drawn in mid-animation. An index
    // without a toggle gives 1.
    return index >= 0 && index < m_scales.size() ? m_scales.at(index)->target() : 1;
}

void RemindersWidget::rebuild()
{
    const QList<Row> shown = rows();
    QList<QUuid> ids;
    for (const Row& row : shown)
        ids.append(row.id);
    // Compares identifiers in order, so an added, removed or reordered row replaces all toggles. A
    // changed title or completion keeps them, and with them the running animations.
    if (ids != m_shown) {
        // Buttons go before animators, because each button reads its animator when painting.
        qDeleteAll(m_toggles);
        m_toggles.clear();
        qDeleteAll(m_scales);
        m_scales.clear();
        for (const Row& row : shown) {
            // Starts at the scale that fits the state, so a newly shown completed row appears in
            // place instead of springing from 1.
            auto* scale = new Animator(row.struck ? completeScale : 1, this);
            scale->setReduceMotion(m_environment.reduceMotion);
            auto* button = new ReminderToggle(scale, this);
            // The handler keeps the identifier rather than the row number, so it still finds its
            // reminder after the list has changed. If the reminder is gone, the list is written
            // back as it was.
            const QUuid id = row.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                // Works on a copy, so the store sees the change only through setReminders.
                QList<LocalReminder> reminders = m_store.reminders();
                for (LocalReminder& reminder : reminders) {
                    if (reminder.id == id)
                        reminder.complete = !reminder.complete;
                }
                m_store.setReminders(reminders);
            });
            button->show();
            m_toggles.append(button);
            m_scales.append(scale);
        }
        m_shown = ids;
    }
    for (int i = 0; i < shown.size(); ++i) {
        const Row& row = shown.at(i);
        // rebuild fills m_toggles with ReminderToggle objects, so the cast holds. The class has no
        // Q_OBJECT, which rules out qobject_cast to it.
        auto* button = static_cast<ReminderToggle*>(m_toggles.at(i));
        button->setAccessibleName(row.toggleLabel);
        button->setLook(row.symbol, row.struck ? WidgetStyle::green() : WidgetStyle::purple());
        // Runs for kept and new toggles alike; for a new one the target equals its starting scale.
        m_scales.at(i)->animateTo(row.struck ? completeScale : 1, reminderToggleSpring);
    }
    place();
    // The texts belong to this widget, not to the buttons, so a change of title or detail needs
    // its own repaint.
    update();
}

QRectF RemindersWidget::rowRect(int index) const
{
    const Layout sizes = layout(m_metrics.height);
    // Counts toggles rather than store rows, so that buttons and texts share one layout. Three
    // toggles spaced 7 apart make a column of 48 + 14 = 62; in a widget 90 high it starts at 14,
    // with rows at 14, 37 and 60.
    const int count = int(m_toggles.size());
    const double column = count * reminderRowHeight + std::max(0, count - 1) * sizes.spacing;
    const double top = (height() - column) / 2;
    return QRectF(0, top + index * (reminderRowHeight + sizes.spacing), width(), reminderRowHeight);
}

void RemindersWidget::place()
{
    for (int i = 0; i < m_toggles.size(); ++i) {
        const QRectF row = rowRect(i);
        // The toggle is as high as the row and sits at its left edge; toRect rounds to whole
        // pixels.
        m_toggles.at(i)->setGeometry(
            QRectF(row.left(), row.center().y() - reminderToggleSide / 2, reminderToggleSide, reminderToggleSide)
                .toRect());
    }
}

void RemindersWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void RemindersWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = m_environment.darkAppearance;
    const QList<Row> shown = rows();
    // rows reads the store afresh while the toggles date from the last rebuild, so the loop stops
    // at the shorter of the two.
    for (int i = 0; i < shown.size() && i < m_toggles.size(); ++i) {
        const Row& row = shown.at(i);
        const QRectF line = rowRect(i);
        double x = line.left() + reminderToggleSide + rowSpacing;

        QFont detailFont = reminderFont(9);
        painter.setFont(detailFont);
        // The detail gets its natural width up to half of the room beside the toggle: with 180
        // points left it takes at most 90, and a longer text is elided below.
        const double detailWidth = std::min<double>(painter.fontMetrics().horizontalAdvance(row.detail),
                                                    std::max(0.0, line.right() - x) / 2);

        QFont titleFont = reminderFont(11);
        titleFont.setStrikeOut(row.struck);
        // Set before measuring, because painter.fontMetrics follows the current font; the mark and
        // the title are both measured in this one.
        painter.setFont(titleFont);
        const double markWidth = row.urgentMark ? painter.fontMetrics().horizontalAdvance(QStringLiteral("!")) + rowSpacing : 0;
        // The title takes what the detail, the gaps and the mark leave over, and 0 on a very
        // narrow face.
        const double titleRoom = std::max(0.0, line.right() - x - detailWidth - 2 - rowSpacing - markWidth);
        const QString title = painter.fontMetrics().elidedText(row.title, Qt::ElideRight, int(titleRoom));
        painter.setPen(row.struck ? WidgetStyle::tertiary(dark) : WidgetStyle::primary(dark));
        painter.drawText(QRectF(x, line.top(), titleRoom, line.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        // Advances by the elided title's real width, so the mark follows the text directly instead
        // of standing at the end of the title's room.
        x += painter.fontMetrics().horizontalAdvance(title) + rowSpacing;
        if (row.urgentMark) {
            painter.setPen(WidgetStyle::orange());
            painter.drawText(QRectF(x, line.top(), markWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("!"));
        }

        // Back to the smaller font, in which detailWidth was measured, before the detail is elided
        // and drawn.
        painter.setFont(detailFont);
        painter.setPen(WidgetStyle::secondary(dark));
        painter.drawText(QRectF(line.right() - detailWidth, line.top(), detailWidth, line.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(row.detail, Qt::ElideRight, int(detailWidth)));
    }
}

} // namespace pierlane
