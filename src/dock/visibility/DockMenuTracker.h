#pragma once

// Follows every pop-up menu of the application: a menu appearing is its
// tracking beginning, the same menu closing or being destroyed its end. Any
// menu counts, whoever opened it and whether or not it has a parent, so the
// dock's icon menus, its own right-click menu and the menus of its popovers
// all hold the dock open. Each begin is paired with exactly one end. Main
// thread only.

#include <QObject>
#include <QSet>

#include <functional>

namespace pierlane {

class DockMenuTracker : public QObject {
    Q_OBJECT

public:
    DockMenuTracker(std::function<void()> began, std::function<void()> ended, QObject* parent = nullptr);
    ~DockMenuTracker() override;

    // Menus open now.
    int openMenus() const { return static_cast<int>(m_open.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closed(QObject* menu);

    std::function<void()> m_began;
    std::function<void()> m_ended;
    QSet<QObject*> m_open;
};

} // namespace pierlane
