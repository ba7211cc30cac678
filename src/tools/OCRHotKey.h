#pragma once

// One global text-recognition hot key: Ctrl+Shift+1 recognises the screen,
// Ctrl+Shift+2 a dragged area. Registering claims the combination system-wide
// through the platform's global hot keys; when that is refused, the reason is
// kept as a sentence for the menu item that does the same thing.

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
    // on success (and when it is registered already). On failure answers
    // false and keeps the reason in registrationError().
    bool registerHotKey();
    // A sentence naming the shortcut and the menu item to use instead; set by
    // a failed registration, cleared by a successful one.
    const std::optional<QString>& registrationError() const { return m_registrationError; }

    // The registration of the combination, while one is held.
    std::optional<quint32> hotKey() const { return m_hotKey; }
    // Whether the press handler is installed.
    bool hasHandler() const { return bool(m_handler); }

    // Gives the combination back and clears hotKey(); nothing when none is held.
    void unregisterHotKey();
    // Removes the press handler; nothing when none is installed.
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
