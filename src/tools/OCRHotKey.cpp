/*
 * Ties one key combination to one action through the shared global hot keys. registerHotKey()
 * first connects the press handler and then claims the combination; a failure is turned into a
 * sentence and the handler is taken away again. unregisterHotKey() undoes both halves and also
 * serves the destructor, so an object never leaves a connection behind that would call into it.
 */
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
    // Searches by rawValue(), so both directions share one set of names; a new shortcut is found
    // only once allCases() lists it.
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
    m_registrationError.reset();
    // The key as the user presses it here, in the words of the menu's own
    // shortcut text.
    const QString key = QKeySequence(keyCombination(m_shortcut)).toString(QKeySequence::NativeText);

    // Without the backend, or a display to hear the presses from, there is
    // nowhere to install the handler.
    GlobalHotKeyRegistration registration{std::nullopt, GlobalHotKeyError::noDisplay};
    // The guarded pointer turns null when the backend is destroyed, and then the noDisplay result
    // set above stands.
    if (m_hotKeys) {
        if (!m_handler) {
            // The backend is the connection's context, not this object, which is no QObject.
            // Destroying this object therefore does not cut the connection by itself; the
            // destructor has to. Until an id is stored, the empty m_hotKey equals no id and
            // presses are ignored.
            m_handler = QObject::connect(m_hotKeys.data(), &GlobalHotKeys::activated, m_hotKeys.data(), [this](quint32 id) {
                // Another key's press is left to its own handler.
                if (m_hotKey == id && m_action)
                    m_action();
            });
        }
        registration = m_hotKeys->registerHotKey(keyCombination(m_shortcut));
    }
    if (registration.ok()) {
        m_hotKey = registration.id;
        return true;
    }

    // A failure that carries no error is reported as unknownKey.
    switch (registration.error.value_or(GlobalHotKeyError::unknownKey)) {
    case GlobalHotKeyError::keyInUse:
        m_registrationError = QStringLiteral("%1 is already used by another app. Use %2 in the menu.")
                                  .arg(key, menuItemTitle(m_shortcut));
        break;
    case GlobalHotKeyError::noDisplay:
        m_registrationError =
            QStringLiteral("The %1 shortcut could not be installed (%2).").arg(key, QString::number(registration.status));
        break;
    case GlobalHotKeyError::unknownKey:
        m_registrationError =
            QStringLiteral("The %1 shortcut could not be registered (%2).").arg(key, QString::number(registration.status));
        break;
    }
    // Neither half is left behind.
    unregisterHotKey();
    return false;
}

void OCRHotKey::unregisterHotKey()
{
    // After a failed registration no id is held, so only the handler is removed.
    if (m_hotKey) {
        if (m_hotKeys)
            m_hotKeys->unregisterHotKey(*m_hotKey);
        // Cleared even when the backend is gone, so hotKey() does not report a lost registration.
        m_hotKey.reset();
    }
    removeHandler();
}

void OCRHotKey::removeHandler()
{
    if (!m_handler)
        return;
    QObject::disconnect(m_handler);
    m_handler = {};
}

} // namespace pierlane
