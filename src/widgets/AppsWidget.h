#pragma once

// The apps face: the first of the user's app shortcuts that fit, each a
// button with the application's icon that opens it; its context menu lists
// every shortcut and offers the shortcut editor.

#include "dock/model/DockConfiguration.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace pierlane {

class DockStore;

// One shortcut of the apps face: the icon, `iconSize` points square and
// centred in a 34 x 36 slot, grey when the dock's icons are monochrome.
class AppShortcutButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int slotWidth = 34;
    static constexpr int slotHeight = 36;

    AppShortcutButton(const AppShortcut& shortcut, double iconSize, bool monochrome, QWidget* parent = nullptr);

    const AppShortcut& shortcut() const { return m_shortcut; }
    double iconSize() const { return m_iconSize; }
    bool monochrome() const { return m_monochrome; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppShortcut m_shortcut;
    double m_iconSize;
    bool m_monochrome;
};

class AppsWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString editTitle = QStringLiteral("Edit shortcuts\u2026");

    // `contentConfiguration` is drawn in place of the store's (previews).
    AppsWidget(DockStore& store, double width, double padding,
               std::optional<DockConfiguration> contentConfiguration = std::nullopt, QWidget* parent = nullptr);

    // (width - 2 x padding) / 34 truncated, at least 1 (and 1 for a width
    // that is no finite number).
    static int slotCount(double width, double padding);
    // The shortcut's application name.
    static QString displayName(const AppShortcut& shortcut);

    void setWidgetWidth(double width);
    void setContentConfiguration(const std::optional<DockConfiguration>& configuration);
    // The configuration the face draws.
    DockConfiguration configuration() const;
    QList<AppShortcutButton*> buttons() const;
    // The face's context menu: every shortcut, a divider, "Edit shortcuts…".
    std::unique_ptr<QMenu> makeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();

    DockStore& m_store;
    double m_width;
    double m_padding;
    std::optional<DockConfiguration> m_contentConfiguration;
    QWidget* m_row = nullptr;
};

} // namespace pierlane
