#pragma once

// The habit face: seven days of the current month as a row of day marks; a
// click on a day marks it done or clears it. Tall faces add a header with the
// month, the count of done days and buttons that step through the month
// seven days at a time (slices of days 1-7, 8-14, 15-21, 22-28 and 29 to the
// end, not calendar weeks). The context menu lists every day of the month.
// Done days are the productivity service's habit days; the face keeps only
// which slice it shows.

#include "widgets/kit/WidgetEnvironment.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QMenu;
class QTimer;
class QVariantAnimation;

namespace pierlane {

class ProductivityService;

class HabitWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliceLength = 7;
    static constexpr int redrawMs = 60 * 1000;

    // Every day of the month that holds `date`, in order; empty for an
    // invalid date.
    static QList<QDate> monthDates(const QDate& date);

    struct Slice {
        QList<QDate> dates;
        int shown = 0;
        int last = 0;
        bool backEnabled = false;
        bool forwardEnabled = false;

        friend bool operator==(const Slice&, const Slice&) = default;
    };
    // The seven-day slice shown for a reference day and a chosen slice (none:
    // the slice of the reference day), clamped into the month.
    static Slice slice(const QDate& reference, std::optional<int> selectedWeek);

    struct Layout {
        bool header = false;
        bool leaf = false;
        double rowHeight = 30;
        double spacing = 2;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double height);

    // "12/31": done days of the month over its days.
    static QString countText(const QList<QDate>& month, const ProductivityService& tools);
    // The abbreviated month name ("Mar") and date ("Mar 7, 2026").
    static QString monthText(const QDate& date);
    static QString dateText(const QDate& date);
    static QString dayAccessibleLabel(const QDate& date, const QDate& reference);
    static QString dayHelpText(const QDate& date, bool done);

    HabitWidget(ProductivityService& tools, double width, double height, QWidget* parent = nullptr);
    ~HabitWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // The moment the face is drawn for (the sample date in a snapshot).
    QDateTime shownDate() const;
    QDate referenceDay() const;
    Slice shownSlice() const;
    std::optional<int> selectedWeek() const { return m_selectedWeek; }
    bool ticking() const;
    // A change of a day's mark is easing in (live faces without Reduce Motion).
    bool marksAnimating() const;
    static constexpr int markAnimationMs = 160;

    // The places that take clicks, in the face's coordinates.
    QRectF cellRect(int index) const;
    QRectF backRect() const;
    QRectF forwardRect() const;

    // The actions.
    void toggleDay(const QDate& date);
    void stepBack();
    void stepForward();
    void showThisWeek();
    // The context menu as it opens (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void followHabitDays();
    double rowTop() const;

    QPointer<ProductivityService> m_tools;
    double m_width;
    double m_height;
    WidgetEnvironment m_environment;
    std::optional<int> m_selectedWeek;
    QTimer* m_ticker = nullptr;
    // The done days drawn before the last change, and how far the marks have
    // eased from them to the service's days (1: there).
    QSet<QString> m_shownDays;
    QSet<QString> m_fromDays;
    double m_markProgress = 1;
    QVariantAnimation* m_markAnimation = nullptr;
};

} // namespace pierlane
