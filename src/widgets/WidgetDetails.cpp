/*
 * Makes the plain items a details list consists of, and looks up the list for a widget through its
 * kind's registration. The item makers fill in a value and create no widgets; the panel code turns
 * the values into controls later. The remaining helpers settle where an edit, a URL or a recording
 * goes, with a fallback when the context or the store supplies nothing.
 */
#include "widgets/WidgetDetails.h"

#include "dock/model/DockStore.h"
#include "widgets/WidgetKindRegistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>

namespace pierlane {

namespace {

using Item = WidgetDetailsItem;
using Role = WidgetDetailsItem::Role;

Item itemOf(Role role, const QString& text)
{
    Item item;
    item.role = role;
    item.text = text;
    return item;
}

bool isUtilityKind(WidgetKind kind)
{
    const int value = static_cast<int>(kind);
    // A range test on the enum's order: a kind declared between clipboard and caffeinate counts as
    // a utility, so reordering the enum changes the answer.
    return value >= static_cast<int>(WidgetKind::clipboard) && value <= static_cast<int>(WidgetKind::caffeinate);
}

} // namespace

WidgetDetailsItem WidgetDetails::textItem(const QString& text) { return itemOf(Role::text, text); }

WidgetDetailsItem WidgetDetails::descriptionItem(const QString& text) { return itemOf(Role::description, text); }

WidgetDetailsItem WidgetDetails::noteItem(const QString& text, WidgetDetailsItem::Font font)
{
    Item item = itemOf(Role::note, text);
    item.font = font;
    item.secondary = true;
    return item;
}

WidgetDetailsItem WidgetDetails::statusItem(const QString& text) { return itemOf(Role::status, text); }

WidgetDetailsItem WidgetDetails::buttonItem(const QString& title, std::function<void()> action, bool enabled)
{
    Item item = itemOf(Role::button, title);
    item.action = std::move(action);
    item.enabled = enabled;
    return item;
}

WidgetDetailsItem WidgetDetails::viewItem(std::function<QWidget*(QWidget*)> make, std::optional<double> height)
{
    Item item;
    item.role = Role::view;
    item.makeView = std::move(make);
    item.height = height;
    return item;
}

void WidgetDetails::openWithWorkspace(DockStore* store, const QUrl& url)
{
    // An installed opener has the last word: the desktop's handler is not tried after it.
    if (store && store->openURL) {
        store->openURL(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

QString WidgetDetails::progressLabel(int count)
{
    // QString::arg does not know printf placeholders, hence the replacement: 3 gives "3 of 5
    // complete". The count is not clamped.
    return QStringLiteral("%lld of 5 complete").replace(QStringLiteral("%lld"), QString::number(count));
}

QString WidgetDetails::recordingsFolder()
{
    // Builds the path without creating the folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation))
        .filePath(QStringLiteral("PierLane Recordings"));
}

DockContentTarget WidgetDetails::editTarget(const WidgetDetailsContext& context)
{
    if (context.dockContentTarget)
        return *context.dockContentTarget;
    // Without a store there is no displayed profile to ask for, so the unsaved target stands in.
    return context.store ? context.store->displayedContentTarget() : DockContentTarget::unsaved();
}

WidgetDetailsContent WidgetDetails::content(const WidgetDetailsContext& context)
{
    // Checked before the lookup, so a details hook called from here can count on a store.
    if (!context.store)
        return {};
    const WidgetKindRegistration& registration = widgetKindRegistration(context.widget.kind);
    return registration.details ? registration.details(context) : WidgetDetailsContent{};
}

WidgetDetailsContent WidgetDetails::utilityContent(const WidgetDetailsContext& context)
{
    if (!isUtilityKind(context.widget.kind))
        return {};
    const WidgetKindRegistration& registration = widgetKindRegistration(context.widget.kind);
    return registration.details ? registration.details(context) : WidgetDetailsContent{};
}

} // namespace pierlane
