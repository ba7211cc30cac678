#pragma once

// A login item driven by tests: they set its status and make registration or
// unregistration fail with a description.

#include "platform/LoginItem.h"

namespace pierlane {

class MemoryLoginItem : public LoginItem {
public:
    explicit MemoryLoginItem(LoginItemStatus status = LoginItemStatus::notRegistered) : m_status(status) {}

    LoginItemStatus status() const override { return m_status; }
    // Success makes the status enabled.
    std::optional<QString> registerItem() override;
    // Success makes the status notRegistered.
    std::optional<QString> unregisterItem() override;
    void openSystemSettingsLoginItems() override { ++m_settingsOpened; }

    void setStatus(LoginItemStatus status) { m_status = status; }
    // A description makes the next calls fail with it; nothing lets them work.
    void setRegisterFailure(std::optional<QString> description) { m_registerFailure = std::move(description); }
    void setUnregisterFailure(std::optional<QString> description) { m_unregisterFailure = std::move(description); }

    int registerCount() const { return m_registerCount; }
    int unregisterCount() const { return m_unregisterCount; }
    int settingsOpenedCount() const { return m_settingsOpened; }

private:
    LoginItemStatus m_status;
    std::optional<QString> m_registerFailure;
    std::optional<QString> m_unregisterFailure;
    int m_registerCount = 0;
    int m_unregisterCount = 0;
    int m_settingsOpened = 0;
};

} // namespace pierlane
