/*
 * Checks the colours, sizes and accessibility of a settings sidebar row, a keycap and a toggle.
 * The row's look is tested first as a function of four flags, then through a shown widget that
 * gets enter and leave events. Both tests compare colours through the same two helpers, one
 * building the expected white ink and one allowing for rounding.
 */
#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SettingsKeycap.h"
#include "widgets/kit/SettingsNavButton.h"
#include "widgets/kit/SettingsToggle.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// White at 94 % of the given alpha: ink(0.5) has alpha 0.47, and even ink(1) stops at 0.94.
QColor ink(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(0.94 * alpha));
}

bool sameColour(const QColor& a, const QColor& b)
{
    // Invisible colours count as equal whatever their red, green and blue, since Qt::transparent
    // is black at alpha 0.
    if (a.alpha() == 0 && b.alpha() == 0)
        return true;
    // The tolerance absorbs channel rounding yet tells the hover fill from the selected one:
    // ink(0.05) and ink(0.07) have alphas 0.047 and 0.0658, which is 0.0188 apart.
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01
        && std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

const QColor clear = Qt::transparent;
const QColor accent = QColor::fromRgbF(0.64f, 0.89f, 0.79f);

TEST(SettingsNavButton, LookOfEachState)
{
    struct Case {
        const char* what;
        bool selected, hovered, enabled, contrast;
        QColor fill, border, title, symbol;
        QFont::Weight weight;
    };
    // Hover changes only an unselected, enabled row, and there the symbol keeps its 0.5. Increased
    // contrast touches only a selected row's border, from 0.1 to 0.55.
    const std::vector<Case> cases{
        {"resting", false, false, true, false, clear, clear, ink(0.72), ink(0.5), QFont::Normal},
        {"hovered", false, true, true, false, ink(0.05), clear, ink(1), ink(0.5), QFont::Normal},
        {"hovered while disabled", false, true, false, false, clear, clear, ink(0.72), ink(0.5), QFont::Normal},
        {"selected", true, false, true, false, ink(0.07), ink(0.1), ink(1), accent, QFont::Medium},
        {"selected and hovered keeps its fill", true, true, true, false, ink(0.07), ink(0.1), ink(1), accent,
         QFont::Medium},
        {"selected, increased contrast", true, false, true, true, ink(0.07), ink(0.55), ink(1), accent,
         QFont::Medium},
        {"unselected, increased contrast: no border", false, true, true, true, ink(0.05), clear, ink(1), ink(0.5),
         QFont::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsNavButton::Look look = SettingsNavButton::look(c.selected, c.hovered, c.enabled, c.contrast);
        EXPECT_TRUE(sameColour(look.fill, c.fill)) << look.fill.name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(sameColour(look.border, c.border)) << look.border.name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(sameColour(look.titleInk, c.title)) << look.titleInk.name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(sameColour(look.symbolInk, c.symbol));
        EXPECT_EQ(look.titleWeight, c.weight);
    }
}

TEST(SettingsNavButton, HoverFillFollowsThePointerAtOnceUnderReduceMotion)
{
    MemorySystemAppearance appearance;
    appearance.set({.reduceMotion = true});
    SettingsNavButton row(appearance, SettingsPage::music, false);
    row.resize(182, SettingsNavButton::rowHeight);
    row.show();
    EXPECT_EQ(row.height(), 32);
    EXPECT_EQ(row.accessibleName(), "Music");

    // sendEvent delivers before it returns, so the fill is read with no turn of the event loop in
    // between. It doesn't take ownership, so this stack event can be sent again below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovered());
    EXPECT_TRUE(sameColour(row.currentLook().fill, ink(0.05)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_TRUE(sameColour(row.currentLook().fill, clear));

    // Disabled: the pointer shows no fill and the title stays secondary.
    row.setEnabled(false);
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(sameColour(row.currentLook().fill, clear));
    EXPECT_TRUE(sameColour(row.currentLook().titleInk, ink(0.72)));

    // Clicking is the row's action.
    row.setEnabled(true);
    QSignalSpy clicks(&row, &QAbstractButton::clicked);
    // click() does nothing on a disabled button, so the row has to be enabled again first.
    row.click();
    EXPECT_EQ(clicks.size(), 1);
}

TEST(SettingsNavButton, ScreenReadersHearTheSelection)
{
    MemorySystemAppearance appearance;
    SettingsNavButton row(appearance, SettingsPage::layout, true);
    row.show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Size & spacing");
    EXPECT_TRUE(element->state().selected);
    // The state is asked for again through the same interface, so it has to follow the row rather
    // than keep its first value.
    row.setSelected(false);
    EXPECT_FALSE(element->state().selected);
}

TEST(SettingsKeycap, WidensForALongLabelAndIsHidden)
{
    SettingsKeycap shortCap(QStringLiteral("Ctrl+F"));
    SettingsKeycap longCap(QStringLiteral("Ctrl+Alt+Shift+F12"));
    EXPECT_EQ(shortCap.sizeHint().height(), 20);
    EXPECT_EQ(longCap.sizeHint().height(), 20);
    EXPECT_GT(longCap.sizeHint().width(), shortCap.sizeHint().width());
    EXPECT_GE(longCap.sizeHint().width(),
              longCap.fontMetrics().horizontalAdvance(longCap.label()) + 2 * SettingsKeycap::horizontalPadding);
    // With equal hints, a layout that respects the minimum can't squeeze the cap until its label
    // is cut.
    EXPECT_EQ(longCap.minimumSizeHint(), longCap.sizeHint());
    EXPECT_TRUE(isHiddenFromAccessibility(&longCap));
}

} // namespace

namespace {

TEST(SettingsToggle, AtItsIdealWidthTheTitleIsWhole)
{
    for (const char* title : {"Enable Dock", "Enable Notch", "Show album colours", "W"}) {
        SCOPED_TRACE(title);
        SettingsToggle toggle(QString::fromUtf8(title));
        QFont font = toggle.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        // The font is set before the size is asked for, so the hint, the label rectangle and the
        // metrics below all belong to it.
        toggle.setFont(font);
        toggle.resize(toggle.sizeHint());
        const QFontMetrics metrics(toggle.font());
        // Truncating the width makes the check strict: a label rectangle 80.9 wide counts as 80.
        EXPECT_LE(metrics.horizontalAdvance(toggle.text()), int(toggle.labelRect().width()));
    }
}

} // namespace
