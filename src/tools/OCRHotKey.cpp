#include "tools/OCRHotKey.h"

#include <QKeySequence>

namespace pierlane {

QString rawValue(OCRShortcut shortcut)
{
    switch (shortcut) {
    case OCRShortcut::fullScreen: return QStringLiteral("fullScreen");
    case OCRShortcut::region: return QStringLiteral("region");
    }
    return {};
}

template <> std::optional<OCRShortcut> fromRawValue<OCRShortcut>(const QString& raw)
{
    for (OCRShortcut shortcut : allCases<OCRShortcut>()) {
        if (rawValue(shortcut) == raw)
            return shortcut;
    }
    return std::nullopt;
}

template <> const std::vector<OCRShortcut>& allCases<OCRShortcut>()
{
    static const std::vector<OCRShortcut> cases{OCRShortcut::fullScreen, OCRShortcut::region};
    return cases;
}

OCRHotKey::OCRHotKey(OCRShortcut shortcut, std::function<void()> action, GlobalHotKeys& hotKeys)
    : m_shortcut(shortcut)
    , m_action(std::move(action))
    , m_hotKeys(&hotKeys)
{
}

OCRHotKey::~OCRHotKey()
{
    unregisterHotKey();
    removeHandler();
}

QKeyCombination OCRHotKey::keyCombination(OCRShortcut shortcut)
{
    const Qt::Key key = shortcut == OCRShortcut::fullScreen ? Qt::Key_1 : Qt::Key_2;
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
}

QString OCRHotKey::menuItemTitle(OCRShortcut shortcut)
{
    return shortcut == OCRShortcut::fullScreen ? QStringLiteral("Copy text from screen")
                                               : QStringLiteral("Copy text from area…");
}

bool OCRHotKey::registerHotKey()
{
    if (m_hotKey)
        return true;
    GlobalHotKeyRegistration registration{std::nullopt, GlobalHotKeyError::noDisplay}; // the backend is gone
    if (m_hotKeys) {
        if (!m_handler) {
            m_handler = QObject::connect(m_hotKeys.data(), &GlobalHotKeys::activated, m_hotKeys.data(), [this](quint32 id) {
                if (m_hotKey == id && m_action)
                    m_action();
            });
        }
        registration = m_hotKeys->registerHotKey(keyCombination(m_shortcut));
    }
    if (registration.ok()) {
        m_hotKey = registration.id;
        m_registrationError.reset();
        return true;
    }

    const QString key = QKeySequence(keyCombination(m_shortcut)).toString(QKeySequence::NativeText);
    QString reason;
    switch (registration.error.value_or(GlobalHotKeyError::keyInUse)) {
    case GlobalHotKeyError::keyInUse: reason = QStringLiteral("%1 is in use by another app.").arg(key); break;
    case GlobalHotKeyError::noDisplay:
        reason = QStringLiteral("%1 cannot work as a global shortcut without an X11 display.").arg(key);
        break;
    case GlobalHotKeyError::unknownKey: reason = QStringLiteral("%1 is not on this keyboard.").arg(key); break;
    }
    m_registrationError = QStringLiteral("%1 Use “%2” in the PierLane menu instead.").arg(reason, menuItemTitle(m_shortcut));
    return false;
}

void OCRHotKey::unregisterHotKey()
{
    if (!m_hotKey)
        return;
    if (m_hotKeys)
        m_hotKeys->unregisterHotKey(*m_hotKey);
    m_hotKey.reset();
}

void OCRHotKey::removeHandler()
{
    if (!m_handler)
        return;
    QObject::disconnect(m_handler);
    m_handler = {};
}

} // namespace pierlane
