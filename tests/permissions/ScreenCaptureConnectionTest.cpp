/*
 * Runs a ScreenCaptureConnection row against a ScreenCapturePermission whose two system probes are
 * replaced by queues of unanswered callbacks. A test feeds in a result, either through
 * recordCaptureAccess or by calling a queued verifier, and then reads the row's labels and button.
 * No event loop runs in between, so the row has to follow the permission within the same call.
 */
#include "support/TestEnvironment.h"

#include "permissions/ScreenCaptureConnection.h"
#include "platform/AppNotifications.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryPermissionProvider.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Error = std::optional<ScreenCaptureError>;

// Probes that hold their answers until the test gives them.
struct CaptureConnectionProbes {
    std::vector<std::function<void(bool)>> preflights;
    std::vector<std::function<void(Error)>> verifiers;
    // Members are initialised in declaration order and permission's initialiser uses this object
    // and handoff, so both must stay above permission.
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    // Both lambdas capture this, so the struct has to stay at one address while permission can
    // still call them.
    ScreenCapturePermission permission{
        handoff, notifications, [this](std::function<void(bool)> answer) { preflights.push_back(std::move(answer)); },
        [this](std::function<void(Error)> done) { verifiers.push_back(std::move(done)); }};
};

} // namespace

TEST(ScreenCaptureConnection, ShowsTheStateAndItsTexts)
{
    // Declared before the row, which holds a pointer to probes.permission, so the row is destroyed
    // first.
    CaptureConnectionProbes probes;
    ScreenCaptureConnection row(&probes.permission, false);
    row.show();
    EXPECT_EQ(row.title(), "Screen Recording");
    EXPECT_EQ(row.stateLabel()->text(), "Not available");
    EXPECT_EQ(row.verifyButton()->text(), "Verify access");
    // X11 has no screen-recording settings to open: no button promises any.
    for (const QPushButton* button : row.findChildren<QPushButton*>())
        EXPECT_FALSE(button->text().contains(QStringLiteral("Settings"))) << button->text().toStdString();
    // isVisible() is also false while a parent is hidden, so this check means something only
    // because row.show() ran above.
    EXPECT_FALSE(row.detailLabel()->isVisible()) << "no status line yet";
    QStringList texts;
    for (const QLabel* label : row.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Screen & system audio recording"));
    EXPECT_TRUE(texts.contains("Optional access for window previews. Basic widgets and glass do not capture your "
                               "screen. X11 lets PierLane read the screen: Verify access checks that a capture works."));

    probes.permission.recordCaptureAccess(true);
    EXPECT_EQ(row.stateLabel()->text(), "Allowed");
    EXPECT_TRUE(row.detailLabel()->isVisible());
    EXPECT_EQ(row.detailLabel()->text(), ScreenCapturePermission::verifiedText);

    // The state label returns to its starting text, so only the detail line tells a refusal after
    // a successful capture from a row that was never checked.
    probes.permission.recordCaptureAccess(false);
    EXPECT_EQ(row.stateLabel()->text(), "Not available");
    EXPECT_EQ(row.detailLabel()->text(), ScreenCapturePermission::declinedAfterCaptureText);
}

TEST(ScreenCaptureConnection, VerifyShowsCheckingAndStartsOneCheck)
{
    CaptureConnectionProbes probes;
    ScreenCaptureConnection row(&probes.permission, false);
    row.show();
    row.verifyButton()->click();
    EXPECT_EQ(row.verifyButton()->text(), "Checking…");
    EXPECT_FALSE(row.verifyButton()->isEnabled());
    row.verifyButton()->click();
    // Fatal on a mismatch, because front() below is undefined on an empty vector.
    ASSERT_EQ(probes.verifiers.size(), 1u) << "one check for two presses";

    // The verifier reports an optional error, so nullopt means that the capture worked.
    probes.verifiers.front()(std::nullopt);
    EXPECT_EQ(row.verifyButton()->text(), "Verify access");
    EXPECT_TRUE(row.verifyButton()->isEnabled());
    EXPECT_EQ(row.stateLabel()->text(), "Allowed");
    EXPECT_EQ(row.detailLabel()->text(), "Access verified for this running copy of PierLane.");
}

TEST(ScreenCaptureConnection, PreviewIsAnInertSample)
{
    CaptureConnectionProbes probes;
    ScreenCaptureConnection row(&probes.permission, true);
    row.show();
    EXPECT_TRUE(row.isPreview());
    EXPECT_FALSE(row.verifyButton()->isEnabled());
    // click() does nothing on a disabled button; the checks below confirm that neither a probe nor
    // the permission's own state was touched.
    row.verifyButton()->click();
    EXPECT_TRUE(probes.verifiers.empty());
    EXPECT_FALSE(probes.permission.checking());
    EXPECT_TRUE(probes.permission.detail().isEmpty());
}
