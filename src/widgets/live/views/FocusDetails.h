#pragma once

// The focus timer's details, shown in the focus widget's details panel: a
// note, start/pause and reset, the preset lengths, the notification switch
// and, when there is one, the notification problem with a way to the
// notification settings. It follows the store's focus service itself.

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pierlane {

class FocusService;

class FocusDetails : public QWidget {
    Q_OBJECT

public:
    static inline const QString note = QStringLiteral(
        "Your session survives hiding the dock and restarting the app. It never prevents your computer from sleeping.");
    static inline const QString settingsAddress =
        QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension");

    explicit FocusDetails(FocusService* focus, QWidget* parent = nullptr);

    FocusService* focus() const { return m_focus; }

    QPushButton* toggleButton() const { return m_toggle; }
    QPushButton* resetButton() const { return m_reset; }
    QList<QPushButton*> presetButtons() const { return m_presets; }
    QCheckBox* alertsSwitch() const { return m_alerts; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* settingsButton() const { return m_settings; }

    // Opens the notification settings; absent: the desktop's URL handler.
    std::function<void(const QUrl&)> openSettings;

private:
    void refresh();

    FocusService* m_focus = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_reset = nullptr;
    QList<QPushButton*> m_presets;
    QCheckBox* m_alerts = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_settings = nullptr;
};

} // namespace pierlane
