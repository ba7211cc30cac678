/*
 * Runs UtilityKit's clipboard actions against text that carries rich formatting and, in some rows,
 * a privacy marker. Most tests fill the application clipboard through putMarkedText, call actions
 * on a new kit, and then read back both the clipboard and the texts the kit shows. The clipboard
 * is shared by the whole process, so each row writes its own item before acting. Tables of member
 * pointers send several actions through the same checks. The last test leaves the clipboard alone
 * and follows the calculator and unit fields.
 */
#include "widgets/utility/UtilityKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

using KitAction = void (UtilityKit::*)();
using KitStatus = QString (UtilityKit::*)() const;

// The HTML part tells a rewrite from an untouched clipboard: rewritten items lose it, untouched
// ones keep it. An empty markerType makes a public item, and markerValue is then ignored.
void putMarkedText(const QString& text, const QString& markerType, const QByteArray& markerValue)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(QStringLiteral("<b>rich</b>"));
    if (!markerType.isEmpty())
        data->setData(markerType, markerValue);
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// One action with the accessor for its status text. The field written is the full text expected on
// the clipboard afterwards, and its first six characters are also what the status must not show.
struct PrivacyRow {
    const char* name;
    KitAction action;
    KitStatus status;
    QString input;
    QString written;
};

} // namespace

// A private item is rewritten with every marker it carried, and neither the
// caption nor the status repeats its text or a piece of its digest.
TEST(UtilityKitPrivacyTest, privateItemsKeepTheirMarkersAndStayHidden)
{
    const std::vector<std::pair<QString, QByteArray>> markers {
        { QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret") },
        { QStringLiteral("application/x-org.nspasteboard.TransientType"), QByteArrayLiteral("1") },
        { QStringLiteral("application/x-org.nspasteboard.ConcealedType"), QByteArrayLiteral("") },
    };
    const std::vector<PrivacyRow> rows {
        { "hash", &UtilityKit::hashClipboard, &UtilityKit::hashStatus, "hunter2",
          "f52fbd32b2b3b86ff88ef6c490628285f482af15ddcb29541f94bcf526a3f6c7" },
        { "slug", &UtilityKit::slugClipboard, &UtilityKit::slugStatus, "Hunter Two", "hunter-two" },
        { "JSON", &UtilityKit::prettyJSON, &UtilityKit::jsonStatus, "{\"pw\":\"hunter2\"}", "{\n  \"pw\" : \"hunter2\"\n}" },
        { "upper case", &UtilityKit::toggleClipboardCase, &UtilityKit::caseStatus, "hunter2", "HUNTER2" },
        { "trim", &UtilityKit::trimClipboard, &UtilityKit::trimStatus, " hunter2 ", "hunter2" },
        { "extract", &UtilityKit::extractClipboardURLs, &UtilityKit::extractStatus, "see https://secret.example/x", "https://secret.example/x" },
    };
    // Three markers by six actions give 18 runs, so an action that forwards one marker but drops
    // another is caught.
    for (const auto& [markerType, markerValue] : markers) {
        for (const PrivacyRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " marked " + markerType.toStdString());
            // A new kit per run keeps a status from an earlier row out of the checks.
            UtilityKit kit;
            putMarkedText(row.input, markerType, markerValue);
            (kit.*row.action)();
            // Fetched after the action, because a rewrite replaces the object that putMarkedText
            // handed over.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->text(), row.written);
            // Presence is checked apart from the value, since data() also returns an empty array
            // for a format that is absent.
            EXPECT_TRUE(data->hasFormat(markerType));
            EXPECT_EQ(data->data(markerType), markerValue);
            EXPECT_FALSE(data->hasHtml());
            EXPECT_EQ(kit.latestClip(), QString());
            const QString shown = (kit.*row.status)();
            EXPECT_FALSE(shown.contains(row.written.left(6)));
            // Trimmed first, because " hunter2 " would otherwise give " hunte", which a status
            // showing "hunter2" does not contain. In the upper case row this looks for "hunter"
            // while the line above looks for "HUNTER", so both spellings are covered.
            EXPECT_FALSE(shown.contains(row.input.trimmed().left(6)));
        }
    }
}

// The counterpart to the private rows: a kit that hid everything would pass those but fail here,
// where status and caption both have to show the slug.
TEST(UtilityKitPrivacyTest, publicItemIsShownAndCarriesNoMarker)
{
    UtilityKit kit;
    putMarkedText(QStringLiteral("Hunter Two"), QString(), QByteArray());
    kit.slugClipboard();
    EXPECT_EQ(kit.slugStatus(), QStringLiteral("hunter-two"));
    EXPECT_EQ(kit.latestClip(), QStringLiteral("hunter-two"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const QString& format : data->formats())
        EXPECT_FALSE(format.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << format.toStdString();
}

// Percent coding that fails leaves the clipboard as it was (rich text and
// marker included) and says so.
TEST(UtilityKitPrivacyTest, failedPercentCodingLeavesTheClipboardAlone)
{
    struct Row {
        const char* name;
        KitAction action;
        KitStatus status;
        QString input;
        QString shown;
    };
    // "100%" ends before its two hex digits, "%zz" has none, and the bytes FF and FE cannot occur
    // in UTF-8. U+DC00 without its high half has no UTF-8 form, so there the encoding direction
    // fails.
    const std::vector<Row> rows {
        { "loose percent", &UtilityKit::urlDecodeClipboard, &UtilityKit::decodeStatus, "100%", UtilityKit::decodeFailedText },
        { "bad hex", &UtilityKit::urlDecodeClipboard, &UtilityKit::decodeStatus, "%zz", UtilityKit::decodeFailedText },
        { "invalid UTF-8", &UtilityKit::urlDecodeClipboard, &UtilityKit::decodeStatus, "%FF%FE", UtilityKit::decodeFailedText },
        { "lone surrogate", &UtilityKit::urlEncodeClipboard, &UtilityKit::encodeStatus, QStringLiteral("a") + QChar(0xDC00),
          UtilityKit::encodeFailedText },
    };
    for (const bool marked : { false, true }) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (marked ? " marked" : ""));
            UtilityKit kit;
            putMarkedText(row.input, marked ? QStringLiteral("x-kde-passwordManagerHint") : QString(), QByteArrayLiteral("secret"));
            // Read once the item is in place, so the later comparison holds whatever caption the
            // kit gives a marked or an unmarked item.
            const QString captionBefore = kit.latestClip();
            (kit.*row.action)();
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->text(), row.input);
            // Surviving HTML shows that nothing was written back, not even the same plain text.
            EXPECT_TRUE(data->hasHtml());
            EXPECT_EQ(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")), marked);
            EXPECT_EQ((kit.*row.status)(), row.shown);
            EXPECT_EQ(kit.latestClip(), captionBefore);
        }
    }
}

TEST(UtilityKitPrivacyTest, sharingCopiesTheSameTextAgain)
{
    struct Row {
        const char* name;
        bool marked;
        bool viaAirDrop;
    };
    const std::vector<Row> rows {
        { "share", false, false }, { "AirDrop falls back to sharing", false, true }, { "private item", true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UtilityKit kit;
        putMarkedText(QStringLiteral("note"), row.marked ? QStringLiteral("x-kde-passwordManagerHint") : QString(), QByteArrayLiteral("secret"));
        const QString caption = kit.latestClip();
        if (row.viaAirDrop)
            kit.offerAirDrop();
        else
            kit.shareClipboard();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), QStringLiteral("note"));
        // The text is the same before and after, so the missing HTML is the evidence that a new
        // item was written.
        EXPECT_FALSE(data->hasHtml());
        EXPECT_EQ(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")), row.marked);
        EXPECT_EQ(kit.shareStatus(), QStringLiteral("Copied again"));
        EXPECT_EQ(kit.latestClip(), caption);
    }

    UtilityKit kit;
    QGuiApplication::clipboard()->clear();
    // With nothing to copy, the AirDrop route reports through shareStatus as well.
    kit.offerAirDrop();
    EXPECT_EQ(kit.shareStatus(), QStringLiteral("Clipboard empty"));
}

TEST(UtilityKitPrivacyTest, calculatorAndConverterFieldsFollowTheirKeys)
{
    UtilityKit kit;
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("0"));
    for (const char* key : { "7", "+", "3", "*", "2" })
        kit.pressCalculatorKey(QString::fromLatin1(key));
    // The first digit replaces the initial "0" instead of following it.
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("7+3*2"));
    kit.pressCalculatorKey(QStringLiteral("="));
    // Multiplication binds first: 3*2 is 6 and 7+6 is 13, where working from left to right would
    // give 20.
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("13"));
    kit.pressCalculatorKey(QStringLiteral("/"));
    kit.pressCalculatorKey(QStringLiteral("0"));
    kit.pressCalculatorKey(QStringLiteral("="));
    // The result 13 became the left operand of the next entry. Division by zero has no result, so
    // the expression stays as typed.
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("13/0"));
    kit.pressCalculatorKey(QStringLiteral("C"));
    EXPECT_EQ(kit.calculatorInput(), QStringLiteral("0"));

    EXPECT_EQ(kit.unitResult(), QStringLiteral("212.0 °F"));
    kit.setUnitMode(QStringLiteral("kg → lb"));
    // The comma counts as a decimal separator: 1.5 kg is about 3.307 lb, shown as 3.31.
    kit.setUnitInput(QStringLiteral("1,5"));
    EXPECT_EQ(kit.unitResult(), QStringLiteral("3.31 lb"));
}
