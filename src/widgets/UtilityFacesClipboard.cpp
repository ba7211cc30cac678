// The clipboard face of preview docks: the kit's latest clip over the number
// of clips it keeps, and a menu of those clips. A live dock shows the
// clipboard history in its place.

#include "widgets/UtilityFaces.h"
#include "widgets/kit/MenuText.h"
#include "widgets/utility/UtilityKit.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace pierlane::UtilityFaces {

std::vector<Spec> clipRows()
{
    Spec clipboard;
    clipboard.kind = WidgetKind::clipboard;
    clipboard.view = QStringLiteral("ClipboardWidget");
    clipboard.glyph = QStringLiteral("doc.on.clipboard");
    clipboard.accent = Accent::blue;
    // Drawn value-clipped, but only on preview docks.
    clipboard.layout = Layout::own;
    clipboard.firstLine = [](const UtilityKit& kit) { return kit.latestClip(); };
    clipboard.secondLine = [](const UtilityKit& kit) { return QStringLiteral("%1 saved").arg(kit.clipCount()); };
    clipboard.menu = [](UtilityKit& kit, QMenu& menu) {
        QPointer<UtilityKit> target(&kit);
        if (kit.clips().isEmpty())
            menu.addAction(QStringLiteral("Nothing copied yet"))->setEnabled(false);
        for (const UtilityKit::ClipItem& clip : kit.clips()) {
            // The text verbatim: an ampersand is no shortcut marker here.
            QAction* entry = menu.addAction(literalMenuText(clip.text));
            entry->setData(clip.id);
            QObject::connect(entry, &QAction::triggered, &menu, [target, clip] {
                if (target)
                    target->copyClip(clip);
            });
        }
        menu.addSeparator();
        QAction* clear = menu.addAction(QStringLiteral("Clear history"));
        QObject::connect(clear, &QAction::triggered, &menu, [target] {
            if (target)
                target->clearClips();
        });
    };
    return {clipboard};
}

} // namespace pierlane::UtilityFaces
