#pragma once

// The details panel of a dock widget: its title, then what the widget does,
// the service status it depends on and the buttons that run its actions. The
// content is built as a list of items so that it can be read and driven
// without drawing; `makePanel` turns the list into the dark panel the widget
// frame shows in its popover.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "widgets/WidgetServices.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace pierlane {

class DockStore;

struct WidgetDetailsItem {
    enum class Role {
        text,        // plain text in the body style
        description, // fixed text in the body style, wrapping
        note,        // dimmed text (font below)
        status,      // a service's published text, shown unchanged
        button,      // push button: `text` is its title, `action` runs on click
        stepper,     // labelled stepper: `text` is the label, value range below
        shelfRow,    // one file of the shelf: `url`, open and remove actions
        view,        // a richer control made by `makeView`
    };
    enum class Font { body, caption, caption2 };

    Role role = Role::text;
    QString text;
    Font font = Font::body;
    // Drawn in the secondary colour instead of the primary one.
    bool secondary = false;
    bool enabled = true;
    QString help; // tooltip

    std::function<void()> action; // button; shelf row: open the file
    // stepper
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    std::function<void(int)> setValue;
    // The label for a value, so the control can relabel itself after a step.
    std::function<QString(int)> labelFor;
    // shelf row
    QUrl url;
    std::function<void()> remove;
    // view: builds the control; `height` when the control has a fixed one
    std::function<QWidget*(QWidget* parent)> makeView;
    std::optional<double> height;
};

using WidgetDetailsContent = std::vector<WidgetDetailsItem>;

struct WidgetDetailsContext {
    DockStore* store = nullptr;
    DockWidget widget;
    // The profile an edit made from this widget applies to; absent: the
    // store's displayed one.
    std::optional<DockContentTarget> dockContentTarget;
    // The backdrop turns fully opaque.
    bool reduceTransparency = false;
    // The other areas' services the items and the panel's settings read and
    // act on.
    WidgetServices services;
};

namespace WidgetDetails {

inline constexpr double panelWidth = 310;
inline constexpr double inset = 20;
inline constexpr double spacing = 14;
// The system text styles: headline 13 pt bold, caption 10 pt regular,
// second caption 10 pt medium; the panel's body is 12 pt.
inline constexpr int titlePointSize = 13;
inline constexpr int bodyPointSize = 12;
inline constexpr int captionPointSize = 10;
// The launch face of a desk tool inside the panel.
inline constexpr double launchFaceHeight = 52;
inline constexpr double launchMetricsHeight = 64;
inline constexpr double launchMetricsWidth = 240;
inline constexpr int progressMaximum = 5;

// The progress stepper's label: the key "%lld of 5 complete" with the count.
QString progressLabel(int count);
// The folder the recording widget saves into, under the user's Music folder.
QString recordingsFolder();

// Where edits of the widget itself (folder, photo) go.
DockContentTarget editTarget(const WidgetDetailsContext& context);

// The items under the title, in order, as the kind's registration gives them.
WidgetDetailsContent content(const WidgetDetailsContext& context);

// The same for the one-action utility kinds (clipboard to caffeinate); none
// for any other kind.
WidgetDetailsContent utilityContent(const WidgetDetailsContext& context);

// The items the content is made of.
WidgetDetailsItem textItem(const QString& text);
WidgetDetailsItem descriptionItem(const QString& text);
WidgetDetailsItem noteItem(const QString& text, WidgetDetailsItem::Font font = WidgetDetailsItem::Font::body);
WidgetDetailsItem statusItem(const QString& text);
WidgetDetailsItem buttonItem(const QString& title, std::function<void()> action, bool enabled = true);
WidgetDetailsItem viewItem(std::function<QWidget*(QWidget* parent)> make, std::optional<double> height = std::nullopt);

// Opens a file or folder with the desktop: the opener the shell installed on
// the store, else the desktop's default handler.
void openWithWorkspace(DockStore* store, const QUrl& url);

// The panel: title and content over the desk tools' backdrop, always dark.
// Its title label is named "widget-details-title"; buttons carry their title
// as text; a shelf row is a widget named "widget-details-shelf-row" holding
// the file's button and the remove button.
QWidget* makePanel(const WidgetDetailsContext& context, QWidget* parent = nullptr);

} // namespace WidgetDetails

} // namespace pierlane
