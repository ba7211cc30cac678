#include "dock/model/NotchPreferences.h"

#include "platform/UserDefaults.h"

#include <QStringList>

#include <algorithm>

namespace pierlane {


NotchPreferences& NotchPreferences::shared()
{
    static NotchPreferences* instance = new NotchPreferences(&UserDefaults::standard()); // lives for the process
    return *instance;
}

NotchPreferences::NotchPreferences(UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_widgets(defaultWidgets())
{
    if (!m_defaults)
        return;
    m_enabled = m_defaults->boolValue(enabledKey).value_or(false);
    m_fileDropEnabled = m_defaults->boolValue(fileDropEnabledKey).value_or(true);
    if (const auto titles = m_defaults->stringListValue(widgetsKey)) {
        QList<NotchActivity> widgets;
        for (const QString& title : *titles) {
            if (const auto activity = fromRawValue<NotchActivity>(title))
                widgets.append(*activity);
        }
        m_widgets = normalizedWidgets(widgets);
    }
}

void NotchPreferences::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_defaults)
        m_defaults->setValue(enabledKey, enabled);
    emit enabledChanged(enabled);
}

void NotchPreferences::setFileDropEnabled(bool enabled)
{
    if (enabled == m_fileDropEnabled)
        return;
    m_fileDropEnabled = enabled;
    if (m_defaults)
        m_defaults->setValue(fileDropEnabledKey, enabled);
    emit fileDropEnabledChanged(enabled);
}

void NotchPreferences::setWidgets(const QList<NotchActivity>& widgets)
{
    if (widgets == m_widgets)
        return;
    m_widgets = widgets;
    if (m_defaults) {
        QStringList titles;
        for (NotchActivity activity : widgets)
            titles.append(rawValue(activity));
        m_defaults->setStringList(widgetsKey, titles);
    }
    emit widgetsChanged();
}

QList<NotchActivity> NotchPreferences::normalizedWidgets(const QList<NotchActivity>& widgets)
{
    const std::vector<NotchActivity> available = availableNotchActivities();
    QList<NotchActivity> result;
    for (NotchActivity activity : widgets) {
        if (activity == NotchActivity::home || result.contains(activity)
            || std::find(available.begin(), available.end(), activity) == available.end())
            continue;
        result.append(activity);
    }
    return result;
}

QList<NotchActivity> NotchPreferences::defaultWidgets()
{
    return {NotchActivity::music, NotchActivity::usage, NotchActivity::focus, NotchActivity::files,
            NotchActivity::agenda, NotchActivity::camera, NotchActivity::recording};
}

} // namespace pierlane
