#pragma once

// The face of a folder widget: a folder symbol with the pinned folder's name
// over a short caption. The whole face is a button that opens a small menu:
// open the folder, reveal it in the file manager, choose or replace it.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace pierlane {

class DockStore;

class FolderWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString pinnedCaption = QStringLiteral("Open in the file manager");
    static inline const QString unpinnedCaption = QStringLiteral("Any folder");
    static inline const QString openTitle = QStringLiteral("Open");
    static inline const QString revealTitle = QStringLiteral("Show in Folder");
    static inline const QString chooseTitle = QStringLiteral("Choose folder\u2026");
    static inline const QString replaceTitle = QStringLiteral("Replace folder\u2026");

    FolderWidget(DockStore& store, const DockWidget& widget, WidgetMetrics metrics, QWidget* parent = nullptr);

    // The configuration a choice is written into; none: what the store shows.
    void setContentTarget(const std::optional<DockContentTarget>& target) { m_contentTarget = target; }
    void setEnvironment(const WidgetEnvironment& environment);

    bool pinned() const { return m_widget.folderBookmark.has_value(); }
    // The first line: the pins' name, else the stored name, else "Choose folder".
    QString name() const;
    // The second line.
    QString caption() const { return pinned() ? pinnedCaption : unpinnedCaption; }
    // The menu as it would open now (its last item aims at the target of now).
    std::unique_ptr<QMenu> makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshLabels();

    DockStore& m_store;
    DockWidget m_widget;
    WidgetMetrics m_metrics;
    std::optional<DockContentTarget> m_contentTarget;
    WidgetEnvironment m_environment;
    bool m_pressed = false;
};

} // namespace pierlane
