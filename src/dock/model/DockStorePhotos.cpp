#include "dock/model/DockStore.h"

namespace pierlane {

void DockStore::choosePhoto(const QUuid& widgetID, const std::optional<DockContentTarget>& target)
{
    (void)widgetID;
    (void)target;
    if (isPreview())
        return;
    // The photo chooser and the import into the photo library come with the
    // personal widgets; until then there is no chooser to open.
}

} // namespace pierlane
