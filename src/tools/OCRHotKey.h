#pragma once

// One global text-recognition hot key: Ctrl+Shift+1 recognises the screen,
// Ctrl+Shift+2 a dragged area. Registering installs the press handler and
// claims the combination system-wide through the platform's global hot keys;
// either both hold afterwards or neither does, and then the reason is kept
// as a sentence for the menu item that does the same thing. A failed
// registration is not retried by itself. Main thread only.

#include "foundation/RawValue.h"
#include "platform/GlobalHotKeys.h"

#include <QKeyCombination>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pierlane {

enum class OCRShortcut { fullScreen, region };

QString rawValue(OCRShortcut shortcut);
template <> std::optional<OCRShortcut> fromRawValue<OCRShortcut>(const QString& raw);
template <> const std::vector<OCRShortcut>& allCases<OCRShortcut>();

class OCRHotKey {
public:
    // `action` runs on the main thread at every press of the combination.
    OCRHotKey(OCRShortcut shortcut, std::function<void()> action, GlobalHotKeys& hotKeys);
    // Gives back whatever is still held.
    ~OCRHotKey();
    OCRHotKey(const OCRHotKey&) = delete;
    OCRHotKey& operator=(const OCRHotKey&) = delete;

    // Ctrl+Shift+1 for fullScreen, Ctrl+Shift+2 for region.
    static QKeyCombination keyCombination(OCRShortcut shortcut);
    // The status-menu item that does what the shortcut does.
    static QString menuItemTitle(OCRShortcut shortcut);

    OCRShortcut shortcut() const { return m_shortcut; }
    const std::function<void()>& action() const { return m_action; }

    // Installs the press handler (once) and registers the combination; true
    // on success (and when it is registered already, without asking again).
    // On failure answers false, leaves neither the handler nor the
    // combination behind and keeps the reason in registrationError().
    bool registerHotKey();
    // Why the last registration failed, a sentence for the menu item's
    // tooltip: "Ctrl+Shift+1 is already used by another app. Use Copy text
    // from screen in the menu." when another client holds the combination,
    // otherwise that the shortcut could not be installed (no display to
    // listen on) or registered, with the window system's code. None after a
    // success and before any attempt.
    const std::optional<QString>& registrationError() const { return m_registrationError; }

    // The registration of the combination, while one is held.
    std::optional<quint32> hotKey() const { return m_hotKey; }
    // Whether the press handler is installed.
    bool hasHandler() const { return bool(m_handler); }

    // Gives the combination back and clears hotKey(), then removes the press
    // handler; each step does nothing when there is nothing to undo. The
    // quit sequence and the destructor call it; registerHotKey() may claim
    // the combination again afterwards.
    void unregisterHotKey();
    // Removes the press handler alone; nothing when none is installed.
    void removeHandler();

private:
    OCRShortcut m_shortcut;
    std::function<void()> m_action;
    QPointer<GlobalHotKeys> m_hotKeys;
    std::optional<QString> m_registrationError;
    std::optional<quint32> m_hotKey;
    QMetaObject::Connection m_handler;
};

} // namespace pierlane
