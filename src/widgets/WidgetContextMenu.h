#pragma once

// The menu of a secondary click on a widget: the items the kind's registration
// adds (music mode and album colours for the music widget, the photo for the
// photo widget), then the widget's details and the customizer. Built afresh
// each time it is shown.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"

#include <QMenu>

#include <functional>
#include <memory>

namespace pierlane {

class DockStore;
class UserDefaults;

namespace WidgetContextMenu {

inline const QString albumAmbientKey = QStringLiteral("albumAmbientEnabled");

// `target` is the configuration the widget belongs to; `setExpanded` shows
// the widget's details panel; `defaults` keeps the album-colour preference.
std::unique_ptr<QMenu> make(DockStore& store, const DockWidget& widget, const DockContentTarget& target,
                            std::function<void(bool)> setExpanded, UserDefaults& defaults);

// Adds an item that runs `action` when chosen.
void addItem(QMenu& menu, const QString& title, std::function<void()> action);

// Whether the album-colour glow is on (default true).
bool albumAmbientEnabled(const UserDefaults& defaults);

} // namespace WidgetContextMenu

} // namespace pierlane
