// The source sidebar of the text-recognition window: what it shows for each
// state of the model and of the screen access, and that each control,
// shortcut and drop reaches the model, the permission or the capture action.

#include "tools/ocr/views/OCRPermissionDetails.h"
#include "tools/ocr/views/OCRSourceSidebar.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DisclosureGroup.h"
#include "widgets/kit/LineLimitedLabel.h"

#include "OCRViewsFixture.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {


struct SidebarFixture : ocrviews::Fixture {
    OCRSourceSidebar sidebar{*model, permission, captureAction()};

    SidebarFixture()
    {
        sidebar.resize(224, 700);
        sidebar.show();
        ocrviews::settle();
    }

    OCRPermissionDetails* details() const { return sidebar.permissionDetails(); }
};

// The texts of the labels inside `root` that are shown when it is.
QStringList shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// A drag carrying `data` over the image source box: whether the box took it.
bool dragEnters(QWidget* box, QMimeData& data)
{
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    return enter.isAccepted();
}

bool drops(QWidget* box, QMimeData& data)
{
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    return drop.isAccepted();
}

QColor pixelAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

bool near(const QColor& a, const QColor& b, int tolerance = 14)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(OCRSourceSidebar, ShowsEachStateOfTheModelAndTheAccess)
{
    struct Row {
        const char* state;
        std::function<void(SidebarFixture&)> enter;
        QString name;
        std::optional<QString> dimensions;
        bool choose;
        bool capture;
        QString accessTitle;
        QString verifyTitle;
        bool verify;
        bool settings;
    };
    const QString allowed = QStringLiteral("Screen access allowed");
    const QString required = QStringLiteral("Screen access required");
    const QString verify = QStringLiteral("Verify");
    const QString checking = QStringLiteral("Checking") + ocrviews::ellipsis;
    const QString pixels = QString::fromUtf8("640 \u00d7 480 processed pixels");
    const QList<Row> rows{
        {"no image yet, idle, access confirmed", [](SidebarFixture&) {}, QStringLiteral("Drop an image"),
         std::nullopt, true, true, allowed, verify, true, true},
        {"image loaded, idle, access confirmed",
         [](SidebarFixture& f) { f.recognised(QStringLiteral("Total 12.40")); }, QStringLiteral("receipt.png"),
         pixels, true, true, allowed, verify, true, true},
        {"idle, access not confirmed",
         [](SidebarFixture& f) {
             f.recognised(QStringLiteral("Total 12.40"));
             f.permission.recordCaptureAccess(false);
         },
         QStringLiteral("receipt.png"), pixels, true, false, required, verify, true, true},
        {"verification running, access confirmed", [](SidebarFixture& f) { f.permission.verify(); },
         QStringLiteral("Drop an image"), std::nullopt, true, true, allowed, checking, false, true},
        {"verification running, access not confirmed",
         [](SidebarFixture& f) {
             f.permission.recordCaptureAccess(false);
             f.permission.verify();
         },
         QStringLiteral("Drop an image"), std::nullopt, true, false, required, checking, false, true},
        {"model busy", [](SidebarFixture& f) { f.recognising(); }, QStringLiteral("receipt.png"), std::nullopt, false,
         false, allowed, verify, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        SidebarFixture f;
        row.enter(f);
        ocrviews::settle();
        EXPECT_EQ(f.sidebar.nameLabel()->text(), row.name);
        EXPECT_EQ(f.sidebar.dimensionsLabel()->isVisibleTo(&f.sidebar), row.dimensions.has_value());
        if (row.dimensions) {
            EXPECT_EQ(f.sidebar.dimensionsLabel()->text(), *row.dimensions);
        }
        EXPECT_EQ(f.sidebar.chooseButton()->text(), QStringLiteral("Choose image") + ocrviews::ellipsis);
        EXPECT_EQ(f.sidebar.chooseButton()->isEnabled(), row.choose);
        EXPECT_EQ(f.sidebar.captureButton()->text(), QStringLiteral("Capture region") + ocrviews::ellipsis);
        EXPECT_EQ(f.sidebar.captureButton()->isEnabled(), row.capture);
        EXPECT_EQ(f.details()->group()->title(), row.accessTitle);
        EXPECT_EQ(f.details()->verifyButton()->text(), row.verifyTitle);
        EXPECT_EQ(f.details()->verifyButton()->isEnabled(), row.verify);
        EXPECT_EQ(f.details()->settingsButton()->text(), QStringLiteral("Settings") + ocrviews::ellipsis);
        EXPECT_EQ(f.details()->settingsButton()->isEnabled(), row.settings);
    }
}

TEST(OCRSourceSidebar, TheImageNameTakesTwoLinesCutInTheMiddleWithTheWholeNameAsTooltip)
{
    SidebarFixture f;
    EXPECT_EQ(f.sidebar.nameLabel()->toolTip(), QStringLiteral("Drop one local image to extract its text"));
    const QString name =
        QStringLiteral("scanned-invoice-from-the-quarterly-supplier-meeting-with-handwritten-notes-page-3.png");
    f.recognised(QStringLiteral("Invoice"), name);
    LineLimitedLabel* label = f.sidebar.nameLabel();
    EXPECT_EQ(label->text(), name);
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_EQ(label->font().pixelSize(), 13);
    const QStringList lines = LineLimitedLabel::fitted(name, label->font(), label->contentsRect().width(),
                                                       label->maximumLines(), Qt::ElideMiddle);
    ASSERT_EQ(lines.size(), 2);
    const QString shown = lines.join(QString());
    EXPECT_TRUE(shown.contains(ocrviews::ellipsis)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("scanned-"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("page-3.png"))) << shown.toStdString();
    // The label is as tall as its two lines.
    EXPECT_EQ(label->height(), 2 * label->fontMetrics().lineSpacing());
}

TEST(OCRSourceSidebar, ChooseImageAndItsShortcutOpenThePanelUnlessTheModelIsBusy)
{
    SidebarFixture f;
    f.sidebar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.sidebar));
    QTest::mouseClick(f.sidebar.chooseButton(), Qt::LeftButton);
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(f.panels.shown[0]->title, QStringLiteral("Choose an image for text recognition"));
    EXPECT_EQ(f.model->message(), QStringLiteral("Choosing image") + ocrviews::ellipsis);
    // While that panel is open the model is busy: the shortcut does nothing.
    QTest::keyClick(&f.sidebar, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.panels.shown.size(), 1);
    f.panels.shown[0]->chosen(std::nullopt);
    ocrviews::settle();
    ASSERT_FALSE(f.model->isBusy());
    QTest::keyClick(&f.sidebar, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.panels.shown.size(), 2);
}

TEST(OCRSourceSidebar, CaptureRegionRunsTheWindowsCaptureOnlyWithAccess)
{
    SidebarFixture f;
    EXPECT_EQ(f.sidebar.captureButton()->toolTip(), QStringLiteral("Select a screen region. Escape cancels selection."));
    QTest::mouseClick(f.sidebar.captureButton(), Qt::LeftButton);
    EXPECT_EQ(f.captures, 1);
    f.permission.recordCaptureAccess(false);
    ocrviews::settle();
    QTest::mouseClick(f.sidebar.captureButton(), Qt::LeftButton);
    EXPECT_EQ(f.captures, 1);
    // An image still works without screen access.
    EXPECT_TRUE(f.sidebar.chooseButton()->isEnabled());
}

TEST(OCRSourceSidebar, TheImageBoxTakesADroppedFileAndLightsUpWhileItHovers)
{
    SidebarFixture f;
    QWidget* box = f.sidebar.imageSourceBox();
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Image source. Choose or drop one local image."));
    // Resting: the raised fill, framed by the separator line.
    const QPoint inside(box->width() - 6, box->height() / 2);
    const QColor resting = pixelAt(box, inside);

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(dragEnters(box, text));
    EXPECT_FALSE(f.sidebar.dropTarget());
    EXPECT_FALSE(drops(box, text));
    EXPECT_FALSE(f.model->isBusy());

    QMimeData image;
    image.setUrls({ocrviews::Fixture::file(QStringLiteral("poster.png"))});
    EXPECT_TRUE(dragEnters(box, image));
    EXPECT_TRUE(f.sidebar.dropTarget());
    // Hovering: the accent's faint fill and an accent border.
    const QColor hovering = pixelAt(box, inside);
    EXPECT_GT(hovering.green() - hovering.red(), resting.green() - resting.red() + 4)
        << hovering.name().toStdString() << " over " << resting.name().toStdString();
    const QColor border = pixelAt(box, QPoint(box->width() / 2, 0));
    EXPECT_GT(border.green(), 110) << border.name().toStdString();
    QDragLeaveEvent leave;
    QApplication::sendEvent(box, &leave);
    EXPECT_FALSE(f.sidebar.dropTarget());
    // A panel hidden under a hovering drag shows plain again.
    dragEnters(box, image);
    f.sidebar.hide();
    f.sidebar.show();
    EXPECT_FALSE(f.sidebar.dropTarget());

    dragEnters(box, image);
    EXPECT_TRUE(drops(box, image));
    EXPECT_FALSE(f.sidebar.dropTarget());
    // The model reads the drop, then recognises the file.
    EXPECT_TRUE(f.model->isBusy());
    ASSERT_TRUE(ocrviews::waitUntil([&] { return !f.recognitions.isEmpty(); }));
    EXPECT_EQ(f.recognitions[0].url, ocrviews::Fixture::file(QStringLiteral("poster.png")));

    // While busy a drop still reaches the model, which refuses it.
    dragEnters(box, image);
    EXPECT_FALSE(drops(box, image));
    EXPECT_EQ(f.recognitions.size(), 1);
}

// A file dragged over the image box, and the panel its button opens, make
// the recogniser ready before the image is there; a drag of text does not.
TEST(OCRSourceSidebar, ADragOverTheImageBoxAndTheChooseButtonMakeTheRecogniserReady)
{
    SidebarFixture f;
    QWidget* box = f.sidebar.imageSourceBox();
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    dragEnters(box, text);
    EXPECT_EQ(f.preparations, 0);

    QMimeData image;
    image.setUrls({ocrviews::Fixture::file(QStringLiteral("poster.png"))});
    EXPECT_TRUE(dragEnters(box, image));
    EXPECT_EQ(f.preparations, 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(box, &leave);
    EXPECT_EQ(f.preparations, 1);
    EXPECT_FALSE(f.model->isBusy());

    QTest::mouseClick(f.sidebar.chooseButton(), Qt::LeftButton);
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(f.preparations, 2);
}

TEST(OCRSourceSidebar, PermissionDetailsVerifyOpenSettingsAndShowTheDetailSentence)
{
    SidebarFixture f;
    DisclosureGroup* group = f.details()->group();
    EXPECT_FALSE(group->isExpanded());
    EXPECT_FALSE(f.details()->verifyButton()->isVisibleTo(&f.sidebar));
    group->titleButton()->click();
    ASSERT_TRUE(group->isExpanded());
    EXPECT_TRUE(shownTexts(group).contains(
        QStringLiteral("Screen Recording access is needed for capture. Image files do not need it.")));
    EXPECT_EQ(f.details()->verifyButton()->accessibleName(), QStringLiteral("Verify screen recording access"));
    // The recorded capture's sentence.
    EXPECT_EQ(f.details()->detailLabel()->text(), QStringLiteral("Access verified for this running copy of PierLane."));

    QTest::mouseClick(f.details()->verifyButton(), Qt::LeftButton);
    EXPECT_EQ(f.verifications, 1);
    EXPECT_EQ(f.details()->verifyButton()->text(), QStringLiteral("Checking") + ocrviews::ellipsis);
    f.pendingVerification(std::nullopt);
    ocrviews::settle();
    EXPECT_EQ(f.details()->verifyButton()->text(), QStringLiteral("Verify"));

    // X11 has no screen-recording settings to open: the sentence saying so
    // shows, selectable so that it can be copied.
    QTest::mouseClick(f.details()->settingsButton(), Qt::LeftButton);
    ocrviews::settle();
    QLabel* detail = f.details()->detailLabel();
    EXPECT_TRUE(detail->isVisibleTo(&f.sidebar));
    EXPECT_EQ(detail->text(), QStringLiteral("Nothing needs allowing here: X11 lets PierLane read the screen."));
    EXPECT_TRUE(detail->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(OCRSourceSidebar, PermissionDetailsRefreshWhenShownAndWhenTheApplicationComesBack)
{
    SidebarFixture f;
    // Access was refused; the settings then allowed it.
    f.permission.recordCaptureAccess(false);
    ocrviews::settle();
    ASSERT_EQ(f.details()->group()->title(), QStringLiteral("Screen access required"));
    f.preflight = true;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(ocrviews::waitUntil([&] { return f.permission.allowed(); }));
    EXPECT_EQ(f.details()->group()->title(), QStringLiteral("Screen access allowed"));
    EXPECT_TRUE(f.sidebar.captureButton()->isEnabled());

    f.permission.recordCaptureAccess(false);
    f.sidebar.hide();
    ocrviews::settle();
    ASSERT_FALSE(f.permission.allowed());
    f.sidebar.show();
    ASSERT_TRUE(ocrviews::waitUntil([&] { return f.permission.allowed(); }));
    EXPECT_TRUE(f.sidebar.captureButton()->isEnabled());
}

TEST(OCRSourceSidebar, ImageAndPrivacyDetailsStartFoldedAndListTheirFiveLines)
{
    SidebarFixture f;
    DisclosureGroup* group = f.sidebar.detailsGroup();
    EXPECT_EQ(group->title(), QStringLiteral("Image & privacy details"));
    EXPECT_FALSE(group->isExpanded());
    EXPECT_FALSE(group->content()->isVisibleTo(&f.sidebar));
    group->titleButton()->click();
    EXPECT_TRUE(group->content()->isVisibleTo(&f.sidebar));
    EXPECT_EQ(shownTexts(group->content()),
              (QStringList{
                  QStringLiteral("PNG, JPEG, HEIC, TIFF and other still images. One image, up to 32 MB."),
                  QStringLiteral("Processed on this computer. No uploads."),
                  QStringLiteral("Results opened here copy when you choose Copy."),
                  QString::fromUtf8("Command\u2013Shift\u20131 copies text from the current display."),
                  QString::fromUtf8("Command\u2013Shift\u20132 selects an area and copies its text. Escape cancels."),
              }));
    for (QLabel* label : group->content()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->font().pixelSize(), 11);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_TRUE(near(label->palette().color(QPalette::WindowText), DeskToolStyle::secondary(), 0));
    }
}

TEST(OCRSourceSidebar, SitsOnTheSidebarFill)
{
    SidebarFixture f;
    // Drawn over white without a window colour: the fill's own black at
    // 0.18 shows through as it is.
    QImage image(f.sidebar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    f.sidebar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor below = image.pixelColor(QPoint(3, f.sidebar.height() - 3));
    // White under black at 0.18: 255 * 0.82.
    EXPECT_NEAR(below.red(), 209, 3);
    EXPECT_NEAR(below.green(), 209, 3);
}
