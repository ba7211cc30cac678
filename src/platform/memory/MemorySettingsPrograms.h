#pragma once

// Settings programs for tests: the desktop entries said to be installed, the
// targets opened in order, and whether an open succeeds (it does unless told).

#include "platform/PermissionSettingsHandoff.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace pierlane {

class MemorySettingsPrograms {
public:
    explicit MemorySettingsPrograms(QSet<QString> installed = {}, QString calendarFolder = {})
        : m_state(std::make_shared<State>())
    {
        m_state->installed = std::move(installed);
        m_calendarFolder = std::move(calendarFolder);
    }

    // What the hand-off installs; the programs answer from this object's
    // state for as long as any copy lives.
    SettingsPrograms programs() const
    {
        SettingsPrograms programs;
        programs.installed = [state = m_state](const QString& id) { return state->installed.contains(id); };
        programs.open = [state = m_state](const SettingsTarget& target) {
            state->opened.push_back(target);
            return state->opens;
        };
        programs.calendarFolder = m_calendarFolder;
        return programs;
    }

    void setInstalled(QSet<QString> installed) { m_state->installed = std::move(installed); }
    void setOpens(bool opens) { m_state->opens = opens; }
    const std::vector<SettingsTarget>& opened() const { return m_state->opened; }

private:
    struct State {
        QSet<QString> installed;
        bool opens = true;
        std::vector<SettingsTarget> opened;
    };
    std::shared_ptr<State> m_state;
    QString m_calendarFolder;
};

} // namespace pierlane
