#include "clipboard/ClipboardManagerConfirmation.h"

#include "clipboard/ClipboardManagerService.h"

namespace pierlane {

namespace {

// Read at the moment of acceptance, not when the question was asked.
qint64 baseline(const ClipboardManagerService& service)
{
    return service.isPreview() ? 0 : service.pasteboardBaseline();
}

} // namespace

void perform(ClipboardManagerConfirmation confirmation, ClipboardManagerService& service)
{
    switch (confirmation) {
    case ClipboardManagerConfirmation::clear:
        service.clear(baseline(service));
        return;
    case ClipboardManagerConfirmation::disable:
        service.disableHistory(baseline(service));
        return;
    case ClipboardManagerConfirmation::previews:
        service.setPreviewsEnabled(true);
        return;
    }
}

} // namespace pierlane
