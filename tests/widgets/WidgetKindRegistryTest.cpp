// The catalog of face families: every kind is registered by exactly one
// family, and the face a kind's registration builds is the face its content
// names, on a live dock and in a preview store.
#include "widgets/WidgetKindRegistry.h"

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "music/NowPlayingService.h"
#include "widgets/WidgetView.h"
#include "support/UtilityServicesSupport.h"
#include "widgets/AreaWidgetServices.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A store beside the clipboard history and the now-playing service the
// application hands every face (inert ones: off, nothing saved, nothing
// playing).
class WidgetKindRegistryTest : public DockStoreFixture {
protected:
    ClipboardManagerService clipboard;
    NowPlayingService nowPlaying;
    WidgetServices services{&clipboard, &nowPlaying};
};

// The class of the view a face is drawn by, without the namespace.
QString classOf(const QWidget* view)
{
    return QString::fromLatin1(view->metaObject()->className()).remove(QStringLiteral("pierlane::"));
}

bool isOneActionUtility(WidgetKind kind)
{
    const int position = static_cast<int>(kind);
    return position >= static_cast<int>(WidgetKind::clipboard) && position <= static_cast<int>(WidgetKind::caffeinate)
           && kind != WidgetKind::folder;
}

} // namespace

TEST(WidgetKindRegistry, EveryKindIsRegisteredByExactlyOneFamily)
{
    for (WidgetKind kind : allCases<WidgetKind>()) {
        QStringList families;
        for (const WidgetKindFamily& family : widgetKindFamilies()) {
            if (family.find(kind))
                families << QString::fromLatin1(family.name);
        }
        EXPECT_EQ(families.size(), 1) << rawValue(kind).toStdString() << " is registered by "
                                      << families.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(WidgetKindRegistry, TheLookupFindsTheRegisteringFamilysEntry)
{
    for (WidgetKind kind : allCases<WidgetKind>()) {
        const WidgetKindRegistration* found = nullptr;
        for (const WidgetKindFamily& family : widgetKindFamilies()) {
            if (const WidgetKindRegistration* registration = family.find(kind))
                found = registration;
        }
        ASSERT_NE(found, nullptr) << rawValue(kind).toStdString();
        EXPECT_EQ(&widgetKindRegistration(kind), found) << rawValue(kind).toStdString();
    }
}

TEST_F(WidgetKindRegistryTest, TheFaceBuiltForEachKindIsTheOneItsContentNames)
{
    // Faces drawn by a view whose class has another name: the shelf counter
    // has no face type, the sample event is the live face without a service,
    // and the one-action utilities are rows of one face table.
    const QHash<QString, QString> drawnBy{
        {QStringLiteral("files"), QStringLiteral("FileShelfCounter")},
        {QStringLiteral("CalendarWidget"), QStringLiteral("LiveCalendarWidget")},
    };
    const QSet<QString> utilityFaces{QStringLiteral("UtilityWidgetFace"),     QStringLiteral("ColorDropFace"),
                                     QStringLiteral("UtilityCalculatorFace"), QStringLiteral("UtilityUnitsFace"),
                                     QStringLiteral("UtilityClockFace"),      QStringLiteral("UtilityVolumeFace")};
    for (bool preview : {false, true}) {
        auto store = makeStore(preview);
        const UtilityServicesOver utility(*store);
        DockAgentServices agents(*store);
        DockLiveServices live(*store);
        const WidgetServices handed = utility.services(withLiveServices(live, withAgentServices(agents, services)));
        for (WidgetKind kind : allCases<WidgetKind>()) {
            SCOPED_TRACE(rawValue(kind).toStdString() + (preview ? " in a preview store" : " on a live dock"));
            WidgetView view(*store, withSessionServices(*store, handed), DockWidget::create(kind), defaultWidth(kind), 88);
            ASSERT_NE(view.faceView(), nullptr);
            const QString name = view.face().name;
            const QString drawn = classOf(view.faceView());
            const bool clipboardHistory = kind == WidgetKind::clipboard && !preview;
            if (isOneActionUtility(kind) && !clipboardHistory)
                EXPECT_TRUE(utilityFaces.contains(drawn)) << drawn.toStdString() << " draws " << name.toStdString();
            else
                EXPECT_EQ(drawn.toStdString(), drawnBy.value(name, name).toStdString());
        }
    }
}

TEST(WidgetKindRegistry, AKindWithoutARegistrationHasNoFaceAndNoDetails)
{
    // One past the last kind: no family knows it.
    const auto unknown = static_cast<WidgetKind>(widgetKindCount);
    const WidgetKindRegistration& registration = widgetKindRegistration(unknown);
    EXPECT_EQ(registration.build, nullptr);
    EXPECT_EQ(registration.details, nullptr);
    EXPECT_TRUE(registeredFaceName(registration, unknown, false).isEmpty());
}
