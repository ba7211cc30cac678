// The utility faces with layouts of their own: the calculator's keys reach the
// kit and its display follows, the converter's menu and field, the world
// clock and countdown readouts at an injected time with their stored settings,
// the colour sampler's pick and cancel, the preview clipboard's menu, and every
// such face drawn offscreen compact and full from live and preview kits.
#include "widgets/ClipboardManagerWidget.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/ColorDropFace.h"
#include "widgets/ColorSamplerOverlay.h"
#include "widgets/UtilityCalculatorFace.h"
#include "widgets/UtilityClockFace.h"
#include "widgets/UtilityOwnFaces.h"
#include "widgets/UtilityUnitsFace.h"
#include "widgets/UtilityWidgetFace.h"

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryScreenCapture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/WidgetView.h"
#include "widgets/utility/UtilityKit.h"
#include "support/UtilityServicesSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Each test's kits read and write a private store of the test's own.
class UtilityOwnFacesTest : public ::testing::Test {
protected:
    // The fixture member outlives the kits, which are locals of the test bodies and hold its
    // address. Two kits built in one test share it, and that is how a relaunch is played out.
    MemoryUserDefaults ownFaceDefaults;
};

// The clipboard belongs to the whole process, so a test that later checks it puts known text there
// first.
void putOwnFaceClipboardText(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // setMimeData takes ownership of the object, so it must not be deleted here or used
    // afterwards.
    QGuiApplication::clipboard()->setMimeData(data);
}

// For kinds that have a row in the table. A fatal ASSERT compiles only in a function returning
// void, so the check here is an EXPECT.
const UtilityFaces::Spec& ownRow(WidgetKind kind)
{
    const UtilityFaces::Spec* row = UtilityFaces::spec(kind);
    EXPECT_TRUE(row);
    return *row;
}

// Clicks the keys one after another, finding each by its whole caption. A missing key ends this
// helper but not the test that called it.
void pressCalculatorKeys(UtilityCalculatorFace& face, const QStringList& keys)
{
    for (const QString& caption : keys) {
        QAbstractButton* button = face.key(caption);
        ASSERT_TRUE(button) << caption.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Whether the image holds a pixel that is not fully transparent.
bool hasInk(const QImage& image)
{
    // Stops at the first pixel with any opacity. An image without rows or columns gives false,
    // since the loops never run.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The sides differ and the coloured pixel is off centre, so a lookup that swapped x and y or
// mirrored the picture would miss it: (1, 2) is outside the image and the mirrored (1, 1) is
// black.
QImage orangeStill()
{
    // 4 by 2 device pixels: black but one orange pixel at (2, 1).
    QImage still(4, 2, QImage::Format_RGB32);
    still.fill(Qt::black);
    still.setPixelColor(2, 1, QColor(0xFF, 0x80, 0x00));
    return still;
}

} // namespace

TEST(UtilityFaceTable, HoldsEveryUtilityWidgetUnderItsViewName)
{
    struct Row {
        WidgetKind kind;
        const char* view;
    };
    // The order here carries no meaning, because both lists of kinds are sorted before they are
    // compared.
    const std::vector<Row> expected{
        {WidgetKind::clipboard, "ClipboardWidget"}, {WidgetKind::stayAwake, "StayAwakeWidget"}, {WidgetKind::colorDrop, "ColorDropWidget"},
        {WidgetKind::network, "NetworkStatusWidget"}, {WidgetKind::cleanLink, "CleanLinkWidget"}, {WidgetKind::trash, "TrashWidget"},
        {WidgetKind::worldClock, "WorldClockWidget"}, {WidgetKind::countdown, "CountdownWidget"}, {WidgetKind::shot, "ShotWidget"},
        {WidgetKind::volume, "VolumeWidget"}, {WidgetKind::qrCode, "QRClipWidget"}, {WidgetKind::calculator, "CalculatorWidget"},
        {WidgetKind::units, "UnitsWidget"}, {WidgetKind::appearanceToggle, "AppearanceToggleWidget"}, {WidgetKind::shareClip, "ShareClipWidget"},
        {WidgetKind::uptime, "UptimeWidget"}, {WidgetKind::wordCount, "WordCountWidget"}, {WidgetKind::base64, "Base64Widget"},
        {WidgetKind::hashClip, "HashClipWidget"}, {WidgetKind::ports, "PortsWidget"}, {WidgetKind::hideDesktop, "HideDesktopWidget"},
        {WidgetKind::powerTime, "PowerTimeWidget"}, {WidgetKind::hostPeek, "HostPeekWidget"}, {WidgetKind::jsonPretty, "JSONPrettyWidget"},
        {WidgetKind::uuidMake, "UUIDWidget"}, {WidgetKind::stamp, "StampWidget"}, {WidgetKind::weekNumber, "WeekNumberWidget"},
        {WidgetKind::localIP, "LocalIPWidget"}, {WidgetKind::brightness, "BrightnessWidget"}, {WidgetKind::soundSettings, "SoundSettingsWidget"},
        {WidgetKind::lockScreen, "LockScreenWidget"}, {WidgetKind::sleepMac, "SleepWidget"}, {WidgetKind::urlEncode, "URLEncodeWidget"},
        {WidgetKind::urlDecode, "URLDecodeWidget"}, {WidgetKind::caseFold, "CaseFoldWidget"}, {WidgetKind::trimClip, "TrimClipWidget"},
        {WidgetKind::sortLines, "SortLinesWidget"}, {WidgetKind::uniqueLines, "UniqueLinesWidget"}, {WidgetKind::reverseLines, "ReverseLinesWidget"},
        {WidgetKind::bluetooth, "BluetoothWidget"}, {WidgetKind::focusToggle, "FocusToggleWidget"}, {WidgetKind::hiddenFiles, "HiddenFilesWidget"},
        {WidgetKind::ejectDisks, "EjectDisksWidget"}, {WidgetKind::passMake, "PassMakeWidget"}, {WidgetKind::netPulse, "NetPulseWidget"},
        {WidgetKind::finderPath, "FinderPathWidget"}, {WidgetKind::slugClip, "SlugClipWidget"}, {WidgetKind::joinLines, "JoinLinesWidget"},
        {WidgetKind::loadAvg, "LoadAvgWidget"}, {WidgetKind::processCount, "ProcessCountWidget"}, {WidgetKind::emptyCaches, "EmptyCachesWidget"},
        {WidgetKind::wrapClip, "WrapClipWidget"}, {WidgetKind::fileURI, "FileURIWidget"}, {WidgetKind::muteMic, "MuteMicWidget"},
        {WidgetKind::nightShift, "NightShiftWidget"}, {WidgetKind::pingHost, "PingHostWidget"}, {WidgetKind::extractURLs, "ExtractURLsWidget"},
        {WidgetKind::emptyDownloads, "EmptyDownloadsWidget"}, {WidgetKind::markdownWrap, "MarkdownWrapWidget"}, {WidgetKind::randomHex, "RandomHexWidget"},
        {WidgetKind::brewOutdated, "BrewOutdatedWidget"}, {WidgetKind::lineCount, "LineCountWidget"}, {WidgetKind::titleCase, "TitleCaseWidget"},
        {WidgetKind::diskFree, "DiskFreeWidget"}, {WidgetKind::terminalHere, "TerminalHereWidget"}, {WidgetKind::flushDNS, "FlushDNSWidget"},
        {WidgetKind::hostName, "HostNameWidget"}, {WidgetKind::sentenceCase, "SentenceCaseWidget"}, {WidgetKind::revealFinder, "RevealFinderWidget"},
        {WidgetKind::userName, "UserNameWidget"}, {WidgetKind::invertClip, "InvertClipWidget"}, {WidgetKind::shotsFolder, "ShotsFolderWidget"},
        {WidgetKind::caffeinate, "CaffeinateWidget"},
    };
    // The table holds these kinds, each once, and no other.
    QStringList tableKinds;
    // Raw names are compared as one sorted string, so a missing, extra or repeated kind in the
    // table makes the strings differ, and the failure message prints both lists in full.
    for (const UtilityFaces::Spec& row : UtilityFaces::all())
        tableKinds.append(rawValue(row.kind));
    QStringList expectedKinds;
    for (const Row& row : expected)
        expectedKinds.append(rawValue(row.kind));
    tableKinds.sort();
    expectedKinds.sort();
    EXPECT_EQ(tableKinds.join(QLatin1Char(' ')).toStdString(), expectedKinds.join(QLatin1Char(' ')).toStdString());
    // Twenty-four lines of three and one last entry make 73. The fixed number catches a kind taken
    // out of the table and out of this list together.
    EXPECT_EQ(expected.size(), 73u);
    for (const Row& row : expected) {
        SCOPED_TRACE(rawValue(row.kind).toStdString());
        const UtilityFaces::Spec* spec = UtilityFaces::spec(row.kind);
        // Fatal because the next line reads through the pointer.
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->view.toStdString(), row.view);
    }
    // The folder widget is no utility face.
    EXPECT_EQ(UtilityFaces::spec(WidgetKind::folder), nullptr);
}

TEST_F(UtilityOwnFacesTest, OwnRowsAreDrawnByFacesOfTheirOwn)
{
    for (WidgetKind kind : {WidgetKind::calculator, WidgetKind::units, WidgetKind::worldClock, WidgetKind::countdown,
                            WidgetKind::colorDrop, WidgetKind::clipboard}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // These are the kinds that makeOwnUtilityFace is asked to build in the rendering test
        // further down.
        EXPECT_EQ(ownRow(kind).layout, UtilityFaces::Layout::own);
    }
    EXPECT_EQ(ownRow(WidgetKind::worldClock).timelineSeconds, 15);
    EXPECT_EQ(ownRow(WidgetKind::countdown).timelineSeconds, 1);
    EXPECT_EQ(ownRow(WidgetKind::colorDrop).view, QStringLiteral("ColorDropWidget"));
}

TEST_F(UtilityOwnFacesTest, CalculatorKeysReachTheKitAndTheDisplayFollows)
{
    struct Case {
        QStringList keys;
        const char* display;
    };
    // A number typed over the initial 0 replaces it, and so does an operator, so "+" alone shows
    // "+". An expression that ends in an operator is left as typed by "=". The last case runs 9 /
    // 3 = 3, 3 * 2 = 6, 6 - 1 = 5.
    const Case cases[] = {
        {{"7", "+", "5", "="}, "12"},
        {{"7", "+", "5", "=", "C"}, "0"},
        {{"0", "7"}, "7"},
        {{"0"}, "0"},
        {{"+"}, "+"},
        {{"="}, "0"},
        {{"7", "+", "="}, "7+"},
        {{"9", "/", "3", "*", "2", "-", "1", "="}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(QLatin1Char(' ')).toStdString());
        // A new kit for each case, because the input lives in the kit and would run on into the
        // next case.
        UtilityKit kit(false, &ownFaceDefaults);
        // The metrics take the height first and then the width, the reverse of resize just below.
        UtilityCalculatorFace face(&kit, WidgetMetrics{88, 168});
        face.resize(168, 120);
        // The store is shared by the cases, so this also shows that the input of the case before,
        // such as "12", is not carried over through it.
        EXPECT_EQ(face.display(), QStringLiteral("0"));
        pressCalculatorKeys(face, c.keys);
        // The kit and the face are checked apart: the first shows that the clicks arrived, the
        // second that the face shows what the kit now holds.
        EXPECT_EQ(kit.calculatorInput(), QString::fromUtf8(c.display));
        EXPECT_EQ(face.display(), QString::fromUtf8(c.display));
    }
}

TEST_F(UtilityOwnFacesTest, CalculatorHasSixteenKeysAndTwoFacesShareOneDisplay)
{
    // The captions run row by row, four to a row, from the top left to the bottom right.
    EXPECT_EQ(UtilityCalculatorFace::standardKeys(),
              QStringList({"7", "8", "9", "/", "4", "5", "6", "*", "1", "2", "3", "-", "C", "0", "=", "+"}));
    UtilityKit kit(false, &ownFaceDefaults);
    // The input is held by the kit and not by a face, so a key pressed on either face has to show
    // on the other, whatever their sizes.
    UtilityCalculatorFace first(&kit, WidgetMetrics{88, 168});
    UtilityCalculatorFace second(&kit, WidgetMetrics{54, 120});
    pressCalculatorKeys(first, {"4", "2"});
    EXPECT_EQ(second.display(), QStringLiteral("42"));
    pressCalculatorKeys(second, {"C"});
    EXPECT_EQ(first.display(), QStringLiteral("0"));

    // A still picture is not acted on.
    WidgetEnvironment still;
    // Only the first face is given this environment; the kit itself knows nothing of it.
    still.widgetSnapshot = true;
    first.setEnvironment(still);
    // The input was cleared to 0 just above, so a key that still acted would turn it into 7.
    pressCalculatorKeys(first, {"7"});
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("0"));
}

TEST_F(UtilityOwnFacesTest, ConverterModeAndValueGoThroughTheFace)
{
    struct Case {
        const char* mode;
        const char* value;
        const char* result;
    };
    // Temperatures have one decimal and the other units two: 100 * 9 / 5 + 32 = 212.0, 1 km is
    // 0.621 mi and shows as 0.62, 2 kg is 4.409 lb and shows as 4.41. A decimal comma counts as a
    // point, so 37,5 gives 99.5. Text that is no number, or no text, gives a dash.
    const Case cases[] = {
        {"°C → °F", "100", "212.0 °F"},
        {"°C → °F", "37,5", "99.5 °F"},
        {"km → mi", "1", "0.62 mi"},
        {"°F → °C", "-40", "-40.0 °C"},
        {"kg → lb", "2", "4.41 lb"},
        {"°C → °F", "abc", "\u2014"},
        {"°C → °F", "", "\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.value);
        UtilityKit kit(false, &ownFaceDefaults);
        UtilityUnitsFace face(&kit, WidgetMetrics{88, 200});
        face.resize(200, 88);
        // The menu lists every mode in order; choosing one sets the kit's.
        QStringList entries;
        // Stays null when no entry bears the mode's name, which the ASSERT below catches before
        // the action is triggered.
        QAction* chosen = nullptr;
        for (QAction* action : face.modeMenu()->actions()) {
            entries.append(action->text());
            if (action->text() == QString::fromUtf8(c.mode))
                chosen = action;
        }
        // Compares the whole list in order, so an entry added, dropped or moved in the menu alone
        // fails here.
        EXPECT_EQ(entries, UtilityKit::unitModes());
        ASSERT_TRUE(chosen);
        // Triggering the action stands for choosing it, without opening the menu, which would wait
        // for input.
        chosen->trigger();
        EXPECT_EQ(kit.unitMode(), QString::fromUtf8(c.mode));
        EXPECT_EQ(face.modeButton()->text(), QString::fromUtf8(c.mode));

        // Every keystroke writes the kit's value.
        face.valueField()->selectAll();
        // With everything selected, one Backspace empties the field. In the case with the empty
        // value no other key follows, so this keystroke alone has to bring the kit to an empty
        // value.
        QTest::keyClick(face.valueField(), Qt::Key_Backspace);
        QTest::keyClicks(face.valueField(), QString::fromUtf8(c.value));
        EXPECT_EQ(kit.unitInput(), QString::fromUtf8(c.value));
        // The kit's change comes back to the face while typing goes on. Were the field rewritten
        // in a tidied form, "37,5" could lose its comma halfway, after "37,".
        EXPECT_EQ(face.valueField()->text(), QString::fromUtf8(c.value)) << "the field keeps what was typed";
        EXPECT_EQ(face.result(), QString::fromUtf8(c.result));
    }
}

// The way opposite to typing: the kit is changed directly and the face has to hear of it. The face
// is read with no turn of the event loop between, so the update may not be put off.
TEST_F(UtilityOwnFacesTest, ConverterFollowsAChangeMadeElsewhere)
{
    UtilityKit kit(false, &ownFaceDefaults);
    UtilityUnitsFace face(&kit, WidgetMetrics{88, 200});
    // With nothing stored, the kit starts at 100 in the °C to °F mode.
    EXPECT_EQ(face.valueField()->text(), QStringLiteral("100"));
    EXPECT_EQ(face.result(), QStringLiteral("212.0 °F"));
    kit.setUnitMode(QStringLiteral("mi → km"));
    kit.setUnitInput(QStringLiteral("1"));
    EXPECT_EQ(face.modeButton()->text(), QStringLiteral("mi → km"));
    EXPECT_EQ(face.valueField()->text(), QStringLiteral("1"));
    // One mile is 1.609 km, rounded to two decimals.
    EXPECT_EQ(face.result(), QStringLiteral("1.61 km"));
}

TEST_F(UtilityOwnFacesTest, WorldClockShowsTheCitysTimeAndKeepsTheChoice)
{
    // A date in July, when London is an hour ahead of UTC. In winter its time would equal UTC, and
    // the readout could not be told from the one for an unknown city below.
    const QDateTime at = QDateTime(QDate(2026, 7, 1), QTime(12, 34, 56), Qt::UTC);
    // Under the C locale, whose short time form has seconds, the readout is
    // still hours and minutes.
    struct DefaultLocale {
        // Filled with the current default locale before the constructor's body replaces it. The
        // destructor puts it back even when an ASSERT leaves the test early, so later tests do not
        // run under the C locale.
        QLocale before;
        DefaultLocale() { QLocale::setDefault(QLocale::c()); }
        ~DefaultLocale() { QLocale::setDefault(before); }
    } cLocale;
    // The store is empty here, so the city is the kit's default, London.
    UtilityKit kit(false, &ownFaceDefaults);
    UtilityClockFace face(ownRow(WidgetKind::worldClock), &kit, WidgetMetrics{54, 168});
    face.setClock([at] { return at; });
    // 12:34:56 UTC plus one hour of summer time, with the seconds dropped and not rounded.
    EXPECT_EQ(face.lines().first, QStringLiteral("13:34"));
    EXPECT_EQ(face.lines().second, QStringLiteral("London"));
    EXPECT_EQ(face.lines().glyph, QStringLiteral("globe"));

    // The menu lists the six cities; choosing one sets and stores it.
    std::unique_ptr<QMenu> menu = face.makeMenu();
    // The menu owns its actions, so it has to stay alive until the one found below has been
    // triggered.
    ASSERT_TRUE(menu);
    QStringList cities;
    QAction* mumbai = nullptr;
    for (QAction* action : menu->actions()) {
        cities.append(action->text());
        if (action->text() == QLatin1String("Mumbai"))
            mumbai = action;
        EXPECT_FALSE(action->isChecked()) << "the current city is not marked";
    }
    EXPECT_EQ(cities, QStringList({"London", "New York", "Tokyo", "Berlin", "Sydney", "Mumbai"}));
    ASSERT_TRUE(mumbai);
    // One trigger has three results to check: the time moves to 12:34 plus 5:30, which is 18:04,
    // the second line names the new city, and the store holds it.
    mumbai->trigger();
    EXPECT_EQ(face.lines().first, QStringLiteral("18:04"));
    EXPECT_EQ(face.lines().second, QStringLiteral("Mumbai"));
    EXPECT_EQ(ownFaceDefaults.stringValue(UtilityKit::worldCityKey), QStringLiteral("Mumbai"));

    // A new kit (the next launch) reads the city back.
    UtilityKit relaunched(false, &ownFaceDefaults);
    EXPECT_EQ(relaunched.worldCity(), QStringLiteral("Mumbai"));
    // A name outside the table is shown under its name with the time in UTC.
    relaunched.setWorldCity(QStringLiteral("Atlantis"));
    UtilityClockFace other(ownRow(WidgetKind::worldClock), &relaunched, WidgetMetrics{54, 168});
    other.setClock([at] { return at; });
    EXPECT_EQ(other.lines().first, QStringLiteral("12:34"));
    EXPECT_EQ(other.lines().second, QStringLiteral("Atlantis"));
}

TEST_F(UtilityOwnFacesTest, CountdownReadsTheTargetAtTheTimelinesDate)
{
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    struct Case {
        qint64 targetAfterStart; // seconds
        qint64 clockAfterStart;  // seconds
        const char* readout;
    };
    // The rest is cut to whole minutes: 3600 - 90 = 3510 seconds are 58 minutes and 30 seconds,
    // shown as 0:58. From a day up, days and hours are shown, so 26 hours read 1d 2h, while
    // 23:05:30 still reads as hours and minutes.
    const Case cases[] = {
        {3600, 90, "0:58"},
        {3600, 3600, "0:00"},
        {3600, 7200, "0:00"}, // a target in the past stays at zero
        {26 * 3600, 0, "1d 2h"},
        {23 * 3600 + 5 * 60 + 30, 0, "23:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        // The target goes in through the store before the kit is built, so each case also covers
        // reading a saved date back.
        ownFaceDefaults.setValue(UtilityKit::countdownTargetKey, start.addSecs(c.targetAfterStart));
        UtilityKit kit(false, &ownFaceDefaults);
        UtilityClockFace face(ownRow(WidgetKind::countdown), &kit, WidgetMetrics{54, 168});
        // The captured case and start time are references; both outlive the face, which ends with
        // this pass of the loop.
        face.setClock([&] { return start.addSecs(c.clockAfterStart); });
        EXPECT_EQ(face.lines().first, QString::fromUtf8(c.readout));
        EXPECT_EQ(face.lines().second, QStringLiteral("Hour from last tap"));
        EXPECT_EQ(face.lines().glyph, QStringLiteral("hourglass"));
    }
}

TEST_F(UtilityOwnFacesTest, CountdownTapSetsAnHourAheadAndStoresIt)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    UtilityKit kit(false, &ownFaceDefaults);
    UtilityClockFace face(ownRow(WidgetKind::countdown), &kit, WidgetMetrics{54, 168});
    // Captured by reference below, so assigning to this variable moves the time the face is told.
    QDateTime clock = now;
    face.setClock([&clock] { return clock; });
    // The tap must count from the injected clock. With the system's time the target could not
    // equal the expected date exactly.
    QTest::mouseClick(&face, Qt::LeftButton);
    EXPECT_EQ(kit.countdownTarget(), now.addSecs(3600));
    // Read from the store directly, to show that the tap itself saved the target as a date.
    EXPECT_EQ(ownFaceDefaults.value(UtilityKit::countdownTargetKey).toDateTime(), now.addSecs(3600));
    EXPECT_EQ(face.lines().first, QStringLiteral("1:00"));

    // Ninety seconds later the readout has 3,510 seconds left.
    clock = now.addSecs(90);
    // The face is not on screen, so no timeline runs to fetch the new time; handing the clock over
    // again does it.
    face.setClock([&clock] { return clock; });
    EXPECT_EQ(face.lines().first, QStringLiteral("0:58"));
    // The next launch continues from the stored target.
    UtilityKit relaunched(false, &ownFaceDefaults);
    // Ninety seconds have passed on the test's clock, yet the target is the one from the tap and
    // not a new hour from now.
    EXPECT_EQ(relaunched.countdownTarget(), now.addSecs(3600));
}

TEST_F(UtilityOwnFacesTest, StoredSettingsThatAreNotOfTheirKindAreIgnored)
{
    // A text where a date belongs, so the kit has to fall back to its default target, an hour from
    // the moment it is built.
    ownFaceDefaults.setValue(UtilityKit::countdownTargetKey, QStringLiteral("tomorrow"));
    // The kit has no injected clock here and takes the system's time. Times read just before and
    // just after its construction bound the target without relying on how long that took.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    UtilityKit kit(false, &ownFaceDefaults);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_GE(kit.countdownTarget(), before.addSecs(3600));
    EXPECT_LE(kit.countdownTarget(), after.addSecs(3600));
    // Nothing is stored for the city, so the kit starts on London.
    EXPECT_EQ(kit.worldCity(), QStringLiteral("London"));
}

TEST_F(UtilityOwnFacesTest, ClockTimelineRunsOnlyWhileShownAndLive)
{
    const QDateTime first = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    QDateTime clock = first;
    UtilityKit kit(false, &ownFaceDefaults);
    // Fixes the target, so the readouts below depend on the face's date alone.
    kit.setCountdownTarget(first.addSecs(3600));
    UtilityClockFace face(ownRow(WidgetKind::countdown), &kit, WidgetMetrics{54, 168});
    face.setClock([&clock] { return clock; });
    face.resize(168, 54);
    EXPECT_FALSE(face.timelineRunning()) << "not on screen";

    WidgetEnvironment paused;
    paused.widgetLive = false;
    // Set before show, so the face comes on screen already paused and has no chance to start its
    // timeline.
    face.setEnvironment(paused);
    face.show();
    EXPECT_FALSE(face.timelineRunning());
    // Paused, the face keeps the date it last drew with.
    clock = first.addSecs(600);
    // The same environment again, after the clock has moved ten minutes: an update that leaves the
    // face paused must not make it fetch a new date.
    face.setEnvironment(paused);
    EXPECT_EQ(face.timelineDate(), first);
    EXPECT_EQ(face.lines().first, QStringLiteral("1:00"));

    // Live again, it takes the clock's date at once and runs.
    face.setEnvironment(WidgetEnvironment{});
    // A default environment is live and no snapshot, and the face is already visible, so all the
    // conditions for running are now met.
    EXPECT_TRUE(face.timelineRunning());
    EXPECT_EQ(face.timelineDate(), first.addSecs(600));
    // 3600 - 600 = 3000 seconds are 50 minutes, read straight after the environment changed and
    // without waiting for a tick.
    EXPECT_EQ(face.lines().first, QStringLiteral("0:50"));

    face.hide();
    EXPECT_FALSE(face.timelineRunning());
    WidgetEnvironment still;
    // widgetLive keeps its default here, so the snapshot flag has to stop the timeline by itself.
    still.widgetSnapshot = true;
    face.setEnvironment(still);
    face.show();
    EXPECT_FALSE(face.timelineRunning()) << "a still picture shows one moment";
}

TEST_F(UtilityOwnFacesTest, ClockReadoutFontFollowsTheMetricsHeight)
{
    UtilityKit kit(false, &ownFaceDefaults);
    // The step lies at a height of 70, which itself has the larger font: 69.5 still gives 15
    // pixels and 70 gives 18. 54 and 88 are the heights the other tests use.
    for (const auto& [height, size] : std::vector<std::pair<double, int>>{{54, 15}, {69.5, 15}, {70, 18}, {88, 18}}) {
        // The face is never resized, so the size can come only from the metrics it was built with.
        UtilityClockFace face(ownRow(WidgetKind::worldClock), &kit, WidgetMetrics{height, 168});
        EXPECT_EQ(face.readoutFont().pixelSize(), size) << height;
        EXPECT_EQ(face.readoutFont().weight(), QFont::Medium);
    }
}

// hexText is called without a kit, so this test needs neither the fixture nor its store.
TEST(UtilityKitColorTest, HexTextScalesRoundsHalvesUpAndHoldsTheRange)
{
    struct Case {
        QColor color;
        const char* hex;
    };
    // Each channel is scaled to 255: 0.2, 0.4 and 0.6 give 51, 102 and 153, which are 33, 66 and
    // 99 in hex. The HSV and CMYK entries show that a colour held in another model is read by its
    // red, green and blue.
    const Case cases[] = {
        {QColor::fromRgbF(1, 0.5, 0), "#FF8000"}, // 127.5 rounds up to 128
        {QColor(0, 0, 0), "#000000"},
        {QColor(255, 255, 255), "#FFFFFF"},
        {QColor(0x4C, 0x8D, 0xFF), "#4C8DFF"},
        {QColor::fromHsv(0, 255, 255), "#FF0000"},
        {QColor::fromRgbF(0.2, 0.4, 0.6).toCmyk(), "#336699"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(UtilityKit::hexText(c.color), QString::fromUtf8(c.hex));
    }
    // An extended colour is held to the range, never wrapped.
    QColor extended = QColor::fromRgbF(1, 0, 0.5).convertTo(QColor::ExtendedRgb);
    // Red at 1.4 is held to FF and green at -0.2 to 00, while blue at 0.5 still rounds up to 80.
    extended.setRedF(1.4f);
    extended.setGreenF(-0.2f);
    EXPECT_EQ(UtilityKit::hexText(extended), QStringLiteral("#FF0080"));
}

TEST_F(UtilityOwnFacesTest, SamplerClickPicksThePixelAndTheKitCopiesItsHex)
{
    UtilityKit kit(false, &ownFaceDefaults);
    ColorDropFace face(ownRow(WidgetKind::colorDrop), &kit, WidgetMetrics{54, 168});
    face.resize(168, 54);
    EXPECT_EQ(face.lines().first, QStringLiteral("Drop a color"));
    EXPECT_EQ(face.lines().second, QStringLiteral("Click to sample"));
    EXPECT_EQ(face.swatchColour(), ColorDropFace::unsampledColour());
    // A marker, so that the hex text found on the clipboard later can only have come from the
    // pick.
    putOwnFaceClipboardText(QStringLiteral("before"));

    // Built directly from a still and the kit's handler, so no screen is grabbed and only the path
    // from click to kit is tested.
    ColorSamplerOverlay overlay(orangeStill(), kit.colorSelectionHandler());
    overlay.resize(40, 20); // ten points a pixel
    // At ten points a pixel, (25, 15) falls in column 2 and row 1, the orange one; (5, 5) falls in
    // the black pixel (0, 0).
    EXPECT_EQ(overlay.colorAt(QPointF(25, 15)), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(overlay.colorAt(QPointF(5, 5)), QColor(Qt::black));
    // The overlay is 40 points wide, so x = 40 is one past its last column: the right edge does
    // not belong to the picture.
    EXPECT_FALSE(overlay.colorAt(QPointF(40, 5)).has_value());

    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_TRUE(overlay.isFinished());
    // The handler does not change the kit at once but through the event loop, so the overlay is
    // finished before the hex arrives and the test has to wait for it.
    ASSERT_TRUE(waitUntil([&kit] { return kit.sampledHex() == QLatin1String("#FF8000"); }));
    EXPECT_EQ(kit.sampledColor(), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#FF8000"));
    EXPECT_EQ(kit.latestClip(), QStringLiteral("#FF8000"));
    EXPECT_EQ(face.lines().first, QStringLiteral("#FF8000"));

    // The swatch is filled with the picked colour.
    const QImage drawn = face.grab().toImage();
    // The swatch stands where the glyph goes, at the left edge; half the glyph size across and
    // half the height down is its middle.
    EXPECT_EQ(drawn.pixelColor(int(UtilityWidgetFace::glyphSize / 2), drawn.height() / 2),
              QColor(0xFF, 0x80, 0x00));
}

TEST_F(UtilityOwnFacesTest, EscapeCancelsAndChangesNothing)
{
    UtilityKit kit(false, &ownFaceDefaults);
    putOwnFaceClipboardText(QStringLiteral("keep me"));
    int heard = 0;
    // Starts out as a colour, so an empty value afterwards shows that the callback really ran with
    // no colour.
    std::optional<QColor> reported = QColor(Qt::red);
    {
        // Counts each report and then passes it on to the kit's own handler, so the kit sees the
        // cancel just as it would without the wrapper.
        ColorSamplerOverlay overlay(orangeStill(), [&](std::optional<QColor> color) {
            ++heard;
            reported = color;
            kit.colorSelectionHandler()(color);
        });
        overlay.resize(40, 20);
        QTest::keyClick(&overlay, Qt::Key_Escape);
        EXPECT_TRUE(overlay.isFinished());
        // A click after the cancel reports nothing more.
        QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(25, 15));
    }
    // The overlay has been destroyed by now, so the count covers Escape, the click after it and
    // the destruction together.
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(reported.has_value());
    // A pick reaches the kit through the event loop. Without this turn, a change still waiting in
    // the queue would go unnoticed by the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(kit.sampledHex(), QStringLiteral("Drop a color"));
    EXPECT_FALSE(kit.sampledColor().has_value());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
    // The kit's latest clip is its own record, so the text this test put on the clipboard does not
    // appear in it.
    EXPECT_EQ(kit.latestClip(), QStringLiteral("Clipboard is empty"));
}

TEST_F(UtilityOwnFacesTest, CaptureColorShowsTheSamplerOverAStillOfTheScreen)
{
    auto screen = std::make_shared<MemoryScreenCapture>();
    screen->setScreenImage(orangeStill());
    UtilityKit kit(false, &ownFaceDefaults);
    // The sampler is a replaceable member of the kit; this one takes its still from the memory
    // screen and not from the real display.
    kit.colorSampler = ColorSamplerOverlay::sampler(screen);
    kit.captureColor();
    EXPECT_EQ(kit.captureColorCount(), 1);
    EXPECT_EQ(screen->grabCount(), 1);

    ColorSamplerOverlay* overlay = nullptr;
    // captureColor hands back no window, so the overlay is looked for among the application's
    // top-level widgets. Hidden ones are passed over.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ColorSamplerOverlay*>(window); found && found->isVisible())
            overlay = found;
    ASSERT_TRUE(overlay);
    // Images compare by content, so a still built anew equals the one that was grabbed.
    EXPECT_EQ(overlay->still(), orangeStill());
    // The pixel at (2, 1) of the still, wherever the window spreads it.
    const QPoint orange(int(overlay->width() * 2.5 / 4), int(overlay->height() * 1.5 / 2));
    // Turns null when the window is destroyed. The plain pointer must not be used once the click
    // has been sent.
    QPointer<ColorSamplerOverlay> watched(overlay);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, orange);
    ASSERT_TRUE(waitUntil([&kit] { return kit.sampledHex() == QLatin1String("#FF8000"); }));
    ASSERT_TRUE(waitUntil([&watched] { return watched.isNull(); })) << "the window goes when it closes";
}

TEST_F(UtilityOwnFacesTest, AScreenThatCannotBeGrabbedIsACancel)
{
    auto screen = std::make_shared<MemoryScreenCapture>();
    screen->setGrabError(ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode});
    UtilityKit kit(false, &ownFaceDefaults);
    putOwnFaceClipboardText(QStringLiteral("keep me"));
    kit.colorSampler = ColorSamplerOverlay::sampler(screen);
    kit.captureColor();
    // Gives a window or a pick that was only queued the chance to turn up before the checks that
    // nothing did.
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ColorSamplerOverlay*>(window) && window->isVisible());
    EXPECT_EQ(kit.sampledHex(), QStringLiteral("Drop a color"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
}

TEST_F(UtilityOwnFacesTest, ThePickOfAKitThatIsGoneIsDropped)
{
    auto kit = std::make_unique<UtilityKit>(false, &ownFaceDefaults);
    // The handler is a value of its own and may outlive the kit it came from.
    const UtilityKit::ColorHandler handler = kit->colorSelectionHandler();
    putOwnFaceClipboardText(QStringLiteral("keep me"));
    // The pick is on its way when the kit goes.
    handler(QColor(Qt::red));
    // The red pick has been handed over but no event loop has run yet, so the kit goes before the
    // pick is applied.
    kit.reset();
    // Called with the kit already destroyed: the handler has to notice that and do nothing.
    handler(QColor(Qt::blue));
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
}

TEST_F(UtilityOwnFacesTest, PreviewClipboardMenuCopiesBackAndClears)
{
    // A preview kit, which starts with one sample clip.
    UtilityKit kit(true, &ownFaceDefaults);
    // The factory returns a plain pointer without a parent, so the caller owns the widget.
    std::unique_ptr<QWidget> widget(makeOwnUtilityFace(ownRow(WidgetKind::clipboard), &kit, WidgetMetrics{54, 168}));
    auto* face = qobject_cast<UtilityWidgetFace*>(widget.get());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->lines().first, QStringLiteral("Meeting notes"));
    EXPECT_EQ(face->lines().second, QStringLiteral("1 saved"));
    EXPECT_EQ(UtilityWidgetFace::firstLineLimit(face->spec().layout), 1) << "the latest clip is one line";

    // Turns a menu into comparable text, with separators as dashes and disabled entries marked, so
    // one list comparison covers order, captions and state.
    const auto entries = [](QMenu& menu) {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts.append(action->isSeparator() ? QStringLiteral("---")
                                               : action->text() + (action->isEnabled() ? "" : " (inactive)"));
        return texts;
    };
    // Copying back a long clip: all of it on the clipboard, 80 characters shown.
    const QString longClip = QString(100, QLatin1Char('x')) + QStringLiteral(" & more");
    // Keeps the sample clip first and puts the long one, 107 characters, second, so copying it
    // back would show if it moved to the front.
    kit.setClips({kit.clips().first(), UtilityKit::ClipItem{QUuid::createUuid(), longClip, QDateTime()}});
    std::unique_ptr<QMenu> menu = face->makeMenu();
    // Qt reads a single & in a menu caption as the mark of a shortcut key, so the entry has it
    // doubled. The clip behind it keeps the single one, as the clipboard check below shows.
    EXPECT_EQ(entries(*menu), QStringList({"Meeting notes", QString(longClip).replace("&", "&&"), "---",
                                           "Clear history"}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longClip);
    // The first 80 characters are all x, since the cut falls inside the run of 100.
    EXPECT_EQ(kit.latestClip(), longClip.left(80));
    EXPECT_EQ(kit.clipCount(), 2) << "the list keeps its order";
    EXPECT_EQ(kit.clips().at(1).text, longClip);
    EXPECT_EQ(face->lines().second, QStringLiteral("2 saved"));

    // Clearing leaves the clipboard alone.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(face->lines().first, QStringLiteral("Clipboard is empty"));
    EXPECT_EQ(face->lines().second, QStringLiteral("0 saved"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longClip);
    // A menu lists the clips there were when it was made, so a new one is needed to see the
    // emptied list.
    menu = face->makeMenu();
    EXPECT_EQ(entries(*menu), QStringList({"Nothing copied yet (inactive)", "---", "Clear history"}));

    // A live kit's clipboard kind is the clipboard history's, not this face.
    UtilityKit live(false, &ownFaceDefaults);
    // The null result tells the caller that this face does not serve a live kit's clipboard.
    EXPECT_EQ(makeOwnUtilityFace(ownRow(WidgetKind::clipboard), &live, WidgetMetrics{54, 168}), nullptr);
}

TEST_F(UtilityOwnFacesTest, EveryOwnFaceRendersCompactAndFullFromLiveAndPreviewKits)
{
    for (bool preview : {false, true}) {
        UtilityKit kit(preview, &ownFaceDefaults);
        for (WidgetKind kind : {WidgetKind::calculator, WidgetKind::units, WidgetKind::worldClock,
                                WidgetKind::countdown, WidgetKind::colorDrop, WidgetKind::clipboard}) {
            // The compact and the full height, on either side of the step at 70 where the clock's
            // readout font changes.
            for (double height : {54.0, 88.0}) {
                SCOPED_TRACE(rawValue(kind).toStdString() + (preview ? " preview " : " live ") +
                             std::to_string(height));
                std::unique_ptr<QWidget> face(makeOwnUtilityFace(ownRow(kind), &kit, WidgetMetrics{height, 168}));
                if (kind == WidgetKind::clipboard && !preview) {
                    EXPECT_FALSE(face);
                    // The factory gives nothing for the clipboard on a live kit, so there is no
                    // face to draw.
                    continue;
                }
                ASSERT_TRUE(face);
                // The faces are of different classes, so the environment goes in through a helper
                // that takes a plain widget.
                passOwnUtilityEnvironment(face.get(), WidgetEnvironment{});
                face->resize(168, int(height));
                const QImage image = face->grab().toImage();
                // Fails also when a face's minimum size keeps it from shrinking to the asked
                // height, for example a calculator that does not fit into 54.
                EXPECT_EQ(image.size(), QSize(168, int(height)));
                EXPECT_TRUE(hasInk(image));
            }
        }
    }
    // The preview kit's samples.
    UtilityKit preview(true, &ownFaceDefaults);
    EXPECT_EQ(preview.calculatorInput(), QStringLiteral("128"));
    EXPECT_EQ(preview.unitInput(), QStringLiteral("12"));
    EXPECT_EQ(preview.sampledHex(), QStringLiteral("#4C8DFF"));
    EXPECT_EQ(preview.clipCount(), 1);
}

// A store beside the clipboard history the application hands every face
// (an inert one: off, nothing saved).
class OwnUtilityFacesOnTheDock : public DockStoreFixture {
protected:
    // Declared before the services, which hold its address: members are built in this order and
    // destroyed in reverse, so the pointer stays valid for as long as the services exist.
    ClipboardManagerService clipboard;
    WidgetServices services{&clipboard};
};

TEST_F(OwnUtilityFacesOnTheDock, TheFrameHoldsTheOwnFaceAndTheClipboardOnlyOnPreviewDocks)
{
    struct Case {
        WidgetKind kind;
        bool preview;
        const char* objectName; // nullptr: no face of its own here
    };
    // The clipboard kind is listed twice because its face depends on the dock: the utility face on
    // a preview dock, the clipboard manager's on a live one.
    const Case cases[] = {
        {WidgetKind::calculator, false, "CalculatorWidget"}, {WidgetKind::units, false, "UnitsWidget"},
        {WidgetKind::worldClock, false, "WorldClockWidget"}, {WidgetKind::countdown, true, "CountdownWidget"},
        {WidgetKind::colorDrop, false, "ColorDropWidget"},   {WidgetKind::clipboard, true, "ClipboardWidget"},
        {WidgetKind::clipboard, false, "ClipboardManagerWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + (c.preview ? " preview" : " live"));
        auto store = makeStore(c.preview);
        // Built before the view and so destroyed after it, which keeps the services it lends valid
        // for the view's whole life.
        const UtilityServicesOver utility(*store);
        WidgetView view(*store, utility.services(services), DockWidget::create(c.kind), defaultWidth(c.kind), 88.0);
        view.resize(view.sizeHint());
        if (!c.objectName) {
            EXPECT_EQ(view.faceView(), nullptr);
            continue;
        }
        ASSERT_TRUE(view.faceView());
        EXPECT_EQ(view.faceView()->objectName(), QLatin1String(c.objectName));
        // The face area has fractional coordinates; toAlignedRect gives the smallest whole-number
        // rectangle that contains it, and the face must fill exactly that.
        EXPECT_EQ(view.faceView()->geometry(), view.faceArea().toAlignedRect());
        // The frame's environment reaches the face.
        WidgetEnvironment paused;
        paused.widgetLive = false;
        // Both values differ from what the faces would otherwise hold, so finding them in a face
        // shows that they were passed on.
        paused.darkDockSurface = false;
        view.setEnvironment(paused);
        // The cast gives null for a face of another class, so each of these checks runs just for
        // the faces it fits.
        if (auto* clock = qobject_cast<UtilityClockFace*>(view.faceView())) {
            EXPECT_FALSE(clock->environment().widgetLive);
        }
        if (auto* calculator = qobject_cast<UtilityCalculatorFace*>(view.faceView())) {
            EXPECT_FALSE(calculator->environment().darkDockSurface);
        }
        if (auto* standard = qobject_cast<UtilityWidgetFace*>(view.faceView())) {
            EXPECT_FALSE(standard->environment().widgetLive);
        }
    }
}

TEST_F(OwnUtilityFacesOnTheDock, TheLiveClipboardFaceShowsTheHistoryItIsHandedAndTheStandInWithoutOne)
{
    // Holds the clipboard service that the view below points to, so it has to be declared before
    // the view and outlive it.
    testsupport::ClipboardViewsHarness harness({testsupport::textClip(QStringLiteral("handed in"))});
    WidgetServices handed;
    handed.clipboard = harness.service.get();
    auto store = makeStore();
    const DockWidget widget = DockWidget::create(WidgetKind::clipboard);
    WidgetView view(*store, withSessionServices(*store, handed), widget, defaultWidth(WidgetKind::clipboard), 88.0);
    auto* face = qobject_cast<ClipboardManagerWidget*>(view.faceView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->titleText(), QStringLiteral("handed in"));
    EXPECT_EQ(face->subtitleText(), QStringLiteral("1 saved"));
    // Without a history the frame draws the kind's symbol over its title.
    WidgetView without(*store, withSessionServices(*store), widget, defaultWidth(WidgetKind::clipboard), 88.0);
    EXPECT_EQ(without.faceView(), nullptr);
}

TEST_F(OwnUtilityFacesOnTheDock, AtTheDefaultDockHeightEveryCalculatorKeyIsInTheFace)
{
    auto store = makeStore();
    // The dock as it starts: 64 points high with 6 points of padding.
    ASSERT_EQ(store->configuration().height, 64);
    ASSERT_EQ(store->configuration().padding, 6);
    const UtilityServicesOver utility(*store);
    WidgetView view(*store, utility.services(), DockWidget::create(WidgetKind::calculator), 188);
    view.resize(view.sizeHint());
    // Showing the view makes the layout take effect, so the keys have their final geometry when it
    // is read.
    view.show();
    auto* face = qobject_cast<UtilityCalculatorFace*>(view.faceView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->height(), 52);
    const QRect inside = face->rect();
    for (const QString& caption : UtilityCalculatorFace::standardKeys()) {
        QAbstractButton* key = face->key(caption);
        ASSERT_TRUE(key);
        // Four rows share 52 points, so a key can have 13 at the most. Keys with a larger minimum
        // height would push the bottom row out of the face.
        EXPECT_TRUE(inside.contains(key->geometry())) << caption.toStdString() << " at " << key->geometry().top()
                                                      << "+" << key->geometry().height();
        // Fitting is not enough: squeezed keys would pass the check above and still be too thin to
        // hit.
        EXPECT_GE(key->height(), 10) << caption.toStdString();
    }
    // A click on a key of the bottom row reaches the kit.
    QTest::mouseClick(face->key(QStringLiteral("C")), Qt::LeftButton);
    QTest::mouseClick(face->key(QStringLiteral("0")), Qt::LeftButton);
    QTest::mouseClick(face->key(QStringLiteral("+")), Qt::LeftButton);
    // C leaves 0, the 0 key keeps it, and + replaces a lone 0, so the display ends as "+" and
    // shows that the last click arrived.
    EXPECT_EQ(face->display(), QStringLiteral("+"));
}
