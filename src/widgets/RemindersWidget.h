#pragma once

// The reminders face of a preview store: the first one (compact) or three of
// the store's sample reminders, each with a round toggle that flips its
// completion in that store only. Completion strikes and dims the title,
// hides the urgent mark and swaps the toggle to a green check that springs
// to a slightly larger size.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QAbstractButton>
#include <QList>
#include <QUuid>
#include <QWidget>

namespace pierlane {

class Animator;
class DockStore;

class RemindersWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString helpText =
        QStringLiteral("Local sample checklist; completion changes last for this session");
    static constexpr double completeScale = 1.08;
    static constexpr double rowSpacing = 8;

    struct Layout {
        double spacing = 4;
        int rows = 1;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double height);

    // One row as drawn.
    struct Row {
        QUuid id;
        QString title;
        QString detail;
        QString symbol;
        bool struck = false;
        bool urgentMark = false;
        QString toggleLabel;

        friend bool operator==(const Row&, const Row&) = default;
    };
    QList<Row> rows() const;

    RemindersWidget(DockStore& store, WidgetMetrics metrics, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    // The toggle of the shown row `index`.
    QAbstractButton* toggle(int index) const;
    // The toggle's scale now (1, or on its way to completeScale).
    double toggleScale(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    QRectF rowRect(int index) const;

    DockStore& m_store;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    QList<QAbstractButton*> m_toggles;
    QList<Animator*> m_scales;
    QList<QUuid> m_shown;
};

} // namespace pierlane
