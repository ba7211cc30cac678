#pragma once

// The application's main menu: an application menu ("PierLane": the update
// items and "Quit PierLane") and an Edit menu whose commands go to the focused
// widget. There is no menu bar to show it in, so its key equivalents are
// served in every window of the application instead: Ctrl+Z, Ctrl+Shift+Z,
// Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A run undo, redo, cut, copy, paste and
// selectAll on the focused widget when it has that slot (text fields do), and
// Ctrl+Q quits through the given terminate function.

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

namespace pierlane {
class UpdateService;
}

namespace pierlane::ApplicationMenus {

struct Command {
    QString title;
    QString action;      // the slot run on the focused widget
    QKeyCombination key;

    bool operator==(const Command&) const = default;
};

// The Edit menu's commands, in menu order.
const std::vector<Command>& commands();

// "Quit PierLane", Ctrl+Q.
QKeyCombination quitKey();

// The two menus, and their keys served in every window for as long as the
// object lives.
class Menus : public QObject {
    Q_OBJECT
public:
    // The application menu carries the update items of `updates`.
    Menus(std::function<void()> terminate, UpdateService& updates, QObject* parent = nullptr);
    ~Menus() override;

    QMenu* applicationMenu() const { return m_application.get(); }
    QMenu* editMenu() const { return m_edit.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void terminate() const;

    std::function<void()> m_terminate;
    std::unique_ptr<QMenu> m_application;
    std::unique_ptr<QMenu> m_edit;
};

// Makes the application's menus (a child of the application object) unless
// that was done already: a second call changes nothing, its `terminate` is
// not used. Answers whether this call made them.
bool install(std::function<void()> terminate, UpdateService& updates);

// The menus install() made; nothing before.
Menus* installed();

} // namespace pierlane::ApplicationMenus
