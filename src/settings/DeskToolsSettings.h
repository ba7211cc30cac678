#pragma once

// The Tools page of the settings window: the entry points of the desk tools,
// the companion notch's settings the tools rely on, the recorder's capture
// options and the presentation privacy switches, with the file converter on
// a segment of its own. Every control acts at once on the object that owns
// the setting (the notch preferences, the recording options, the overlay
// privacy controller), which stores it; the page keeps and saves nothing of
// its own, and shows at once what changes elsewhere. The tools open through
// the desk tools the services hand (none: nothing opens), and the notch's tabs through
// the opener the application hands in.

#include "dock/model/NotchActivity.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace pierlane {

struct DeskToolsAccess;
class FileConversionModel;
class FileConversionPanel;
class NotchPreferences;
class OverlayPrivacyController;
class RecordingOptions;
class SettingsPageRegistry;
class SettingsToggle;
class SystemAppearance;

class DeskToolsSettings : public QWidget {
    Q_OBJECT

public:
    // Opens the notch on a tab: switches the notch on and asks it to open.
    using NotchOpener = std::function<void(NotchActivity)>;

    // One row of the "Create and capture" section.
    struct ToolRow {
        QString title;
        QString detail;
        QString symbol;
        QPushButton* open = nullptr;
    };

    static inline const QString toolsSegment = QStringLiteral("tools");
    static inline const QString converterSegment = QStringLiteral("converter");

    // Contributes the Tools page, built with the request's notch
    // preferences, appearance, converter and desk tools, and with `privacy` and the recorder's
    // `recordingOptions`, which outlive the registry's use.
    static void registerPage(SettingsPageRegistry& pages, OverlayPrivacyController& privacy,
                             RecordingOptions& recordingOptions, NotchOpener openNotch);

    // The four objects outlive the page, as does `conversion`, the
    // converter the converter segment shows (none: nothing converts); the
    // converter follows `appearance`. The rows open the tools through
    // `deskTools` (none: nothing opens), which also outlives the page.
    DeskToolsSettings(NotchPreferences& notch, SystemAppearance& appearance, OverlayPrivacyController& privacy,
                      RecordingOptions& recordingOptions, NotchOpener openNotch, QWidget* parent = nullptr,
                      FileConversionModel* conversion = nullptr, DeskToolsAccess* deskTools = nullptr);

    // The shown segment: "tools" or "converter"; "tools" on a new page.
    QString tool() const { return m_tool; }
    void setTool(const QString& tool);
    QAbstractButton* segment(const QString& tool) const;

    const std::vector<ToolRow>& toolRows() const { return m_rows; }
    FileConversionPanel* converter() const { return m_converter; }
    QScrollArea* toolsView() const { return m_scroll; }

    SettingsToggle* notchEnabledToggle() const { return m_notchEnabled; }
    SettingsToggle* notchPinnedToggle() const { return m_notchPinned; }
    QComboBox* displayPicker() const { return m_display; }
    QWidget* notchButtons() const { return m_notchButtons; }
    QPushButton* openNotchButton() const { return m_openNotch; }
    QPushButton* recordingControlsButton() const { return m_recordingControls; }

    SettingsToggle* hideNotchToggle() const { return m_hideNotch; }
    SettingsToggle* followMouseToggle() const { return m_followMouse; }
    SettingsToggle* autoZoomToggle() const { return m_autoZoom; }

    // "Music", "Events", "Camera" and "AI usage", in that order.
    const std::vector<QPushButton*>& featureButtons() const { return m_features; }

    SettingsToggle* presentationToggle() const { return m_presentation; }
    SettingsToggle* captureExclusionToggle() const { return m_captureExclusion; }

private:
    QWidget* buildTools();
    QWidget* toolRow(const QString& title, const QString& detail, const QString& icon, std::function<void()> action);
    QWidget* buildNotch(QWidget* parent);
    QWidget* buildRecording(QWidget* parent);
    QWidget* buildFeatures(QWidget* parent);
    QWidget* buildPrivacy(QWidget* parent);
    // Lists "Automatic · built-in first" and the connected screens, and
    // selects the stored display.
    void reloadDisplays();
    void showNotch();
    void openNotch(NotchActivity activity);

    DeskToolsAccess* m_deskTools;
    NotchPreferences& m_notch;
    OverlayPrivacyController& m_privacy;
    RecordingOptions& m_recordingOptions;
    NotchOpener m_notchOpener;

    QString m_tool = toolsSegment;
    QAbstractButton* m_toolsSegment = nullptr;
    QAbstractButton* m_converterSegment = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    FileConversionPanel* m_converter = nullptr;
    std::vector<ToolRow> m_rows;

    SettingsToggle* m_notchEnabled = nullptr;
    SettingsToggle* m_notchPinned = nullptr;
    QComboBox* m_display = nullptr;
    QWidget* m_notchButtons = nullptr;
    QPushButton* m_openNotch = nullptr;
    QPushButton* m_recordingControls = nullptr;
    SettingsToggle* m_hideNotch = nullptr;
    SettingsToggle* m_followMouse = nullptr;
    SettingsToggle* m_autoZoom = nullptr;
    std::vector<QPushButton*> m_features;
    SettingsToggle* m_presentation = nullptr;
    SettingsToggle* m_captureExclusion = nullptr;
    bool m_reloadingDisplays = false;
};

} // namespace pierlane
