// The buttons of the dark history window: each is one of the kit's drawn
// controls, never the desktop style's grey push button, combo box or check
// box, and its text reads on the window's dark surface.

#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "platform/SystemAppearance.h"
#include "support/InkContrast.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/HoverPressButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace buttons_test {

QAbstractButton* shownButton(QWidget& root, const QString& text)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// The desktop style's controls in `root`, by class and text. The side
// workspace's own scrim (a push button that draws its dimming itself, never
// text) is the kit's and left out.
QStringList styledControls(QWidget& root)
{
    QStringList found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qobject_cast<DeskToolWorkspace*>(widget->parent()))
            continue;
        if (auto* push = qobject_cast<QPushButton*>(widget))
            found.append(QStringLiteral("push button ") + push->text());
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            found.append(QStringLiteral("check box ") + check->text());
        else if (qobject_cast<QComboBox*>(widget))
            found.append(QStringLiteral("combo box"));
    }
    return found;
}

} // namespace buttons_test

using namespace buttons_test;

TEST(ClipboardViewsButtons, EveryButtonIsTheKitsAndItsTextReadsOnTheDarkWindow)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardManagerView&, ClipboardManagerService&)> setUp;
        QStringList buttons;
    };
    const Case cases[] = {
        {"welcome", [](ClipboardManagerView&, ClipboardManagerService& service) { service.disableHistory(0); },
         {QStringLiteral("Enable history")}},
        {"no clip matches",
         [](ClipboardManagerView& view, ClipboardManagerService&) { view.setQuery(QStringLiteral("zzzz")); },
         {QStringLiteral("Show all clips")}},
        {"a link's detail",
         [](ClipboardManagerView& view, ClipboardManagerService& service) { view.select(service.items().first().id); },
         {QStringLiteral("Copy original"), QStringLiteral("Remove from history"), QStringLiteral("Load preview")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardViewsHarness harness({linkClip(QStringLiteral("https://alpha.example.com/page"))});
        // Reduce Motion puts the detail pane in place at once.
        MemorySystemAppearance appearance;
        appearance.set({true, true, false, false});
        ClipboardManagerViewEnvironment environment;
        environment.appearance = &appearance;
        ClipboardManagerView view(*harness.service, std::nullopt, environment);
        view.resize(1080, 580);
        view.show();
        c.setUp(view, *harness.service);
        QCoreApplication::processEvents();

        EXPECT_EQ(styledControls(view), QStringList());
        for (const QString& text : c.buttons) {
            SCOPED_TRACE(text.toStdString());
            QAbstractButton* button = shownButton(view, text);
            ASSERT_NE(button, nullptr);
            EXPECT_NE(qobject_cast<HoverPressButton*>(button), nullptr);
            const InkOnBackground drawn = drawnInk(button, 2);
            EXPECT_GE(drawn.contrast(), 4.5) << qPrintable(drawn.ink.name()) << " on "
                                             << qPrintable(drawn.background.name());
        }
    }
}
