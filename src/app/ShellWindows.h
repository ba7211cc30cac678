#pragma once

// The application's two settings windows, built for the delegate: the
// settings window with the whole settings interface, and the customizer that
// shows one settings page for one profile. Both are ordinary titled windows
// that only hide when closed; the delegate keeps them for the life of the
// process.

#include "dock/model/DockContentTarget.h"
#include "widgets/kit/SettingsPage.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace pierlane {

class DockStore;
class SettingsNavigation;
class SettingsPageRegistry;
struct WidgetServices;

namespace ShellWindows {

inline const QString settingsTitle = QStringLiteral("PierLane Settings");
inline constexpr QSize settingsSize{1040, 760};
inline constexpr QSize settingsMinimumSize{720, 560};

inline const QString customizerInitialTitle = QStringLiteral("Customize PierLane");
inline const QString customizerTitlePrefix = QStringLiteral("Customize ");
inline constexpr QSize customizerSize{620, 640};
inline constexpr QSize customizerMinimumSize{480, 420};
inline QColor customizerBackground() { return QColor::fromRgbF(0.04f, 0.04f, 0.04f, 1); }

// The settings window: the settings interface for `store`, following
// `navigation`, with the features' `pages` (all three must outlive the
// window), in the notch's tool-window style, centred on the primary screen.
// Its widget previews draw from `services`.
std::unique_ptr<QWidget> createSettingsWindow(DockStore& store, SettingsNavigation& navigation,
                                              const SettingsPageRegistry& pages, const WidgetServices& services);

// The customizer, dark, without content until setCustomizerContent().
std::unique_ptr<QWidget> createCustomizerWindow();

// Gives the customizer a fresh page: `page` of `store` for the profile
// `target`, with the surface toggle; the previous content is dropped. Its
// widget previews draw from `services`.
void setCustomizerContent(QWidget* window, DockStore& store, SettingsPage page,
                          const std::optional<DockContentTarget>& target, const SettingsPageRegistry& pages,
                          const WidgetServices& services);

// "Customize " and the name of the profile `target` names; the current
// profile's name when it names none (no target, the unsaved dock, a profile
// since deleted).
QString customizerTitle(const DockStore& store, const std::optional<DockContentTarget>& target);

} // namespace ShellWindows
} // namespace pierlane
