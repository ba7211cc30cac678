/*
 * Checks GlassProbe from its plain values up to the finished program. The first tests pin the four
 * treatments, the places of the window and panels, and the number text. The middle ones build real
 * widgets: one grabs the probe window and reads its pixels at places worked out from panelRect,
 * the others walk or report on small widget trees made for the purpose. The last two follow the
 * diagnostics line out, first through write and complain hooks in this process and then as a child
 * process with its streams and exit code. A change to the panel places or to the set of report
 * keys therefore shows up in several tests.
 */
#include "devtools/diagnostics/GlassProbe.h"

#include "dock/view/DockSurfaceView.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A line that does not parse is a non-fatal failure here and gives back an empty object, so the
// caller's check of the key count fails as well and the test runs on to its end.
QJsonObject parsedLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    return document.object();
}

} // namespace

TEST(GlassProbe, TheFourTreatments)
{
    struct Case {
        int index;
        const char* label;
        DockMaterial material;
        // The radius stored in the settings, as against blurredWith, the radius that
        // GlassProbe::blurRadius reports. Treatment 0 stores none and still blurs with 20;
        // treatment 1 stores 10 and blurs with 10.
        std::optional<double> blurRadius;
        double blurredWith;
    };
    const std::vector<Case> cases{
        {0, "Soft Glass", DockConfiguration::standard().material, std::nullopt, 20},
        {1, "Lucent + 10pt blur", DockMaterial::mooryGlass, 10, 10},
        {2, "Diffuse", DockMaterial::desktopGlass, std::nullopt, 20},
        {3, "Frost", DockMaterial::frosted, std::nullopt, 20},
    };
    // Fatal, because the loop indexes the labels up to 3.
    ASSERT_EQ(GlassProbe::labels().size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(GlassProbe::labels()[c.index], QString::fromUtf8(c.label));
        const DockConfiguration configuration = GlassProbe::configuration(c.index);
        EXPECT_EQ(configuration.material, c.material);
        ASSERT_TRUE(configuration.glassSettings);
        EXPECT_EQ(configuration.glassSettings->clarity, GlassClarity::clear);
        EXPECT_EQ(configuration.glassSettings->tint, 0);
        EXPECT_EQ(configuration.glassSettings->blurRadius, c.blurRadius);
        EXPECT_EQ(GlassProbe::blurRadius(c.index), c.blurredWith);
        // The rest of the glass settings are the standard ones (or their
        // defaults).
        const DockConfiguration standard = DockConfiguration::standard();
        // Starts from the standard settings and replaces just the three fields a treatment may
        // change, so the comparison of the whole struct catches a change in any other field it
        // compares.
        DockGlassSettings expected = standard.glassSettings.value_or(DockGlassSettings{});
        expected.clarity = GlassClarity::clear;
        expected.tint = 0;
        expected.blurRadius = c.blurRadius;
        EXPECT_TRUE(*configuration.glassSettings == expected);
        EXPECT_EQ(configuration.radius, standard.radius);
    }
}

TEST(GlassProbe, WindowAndPanelPlaces)
{
    EXPECT_EQ(GlassProbe::windowRect(std::nullopt), QRect(100, 180, 840, 420));
    // The offset (100, 180) counts from the corner of the given area: 0 + 100 = 100 and 24 + 180 =
    // 204. The size stays the same. Without an area the offset itself is the corner, as in the
    // line above.
    EXPECT_EQ(GlassProbe::windowRect(QRect(0, 24, 1920, 1056)), QRect(100, 204, 840, 420));
    // Bottom to top, 20 points apart, 30 in from the left.
    EXPECT_EQ(GlassProbe::panelRect(0), QRect(30, 322, 780, 78));
    // One step up is the height plus the gap: 322 - (78 + 20) = 224. In the 840 by 420 window this
    // leaves 30 points on the right of each panel (30 + 780 + 30) and 20 below panel 0 (322 + 78 +
    // 20).
    EXPECT_EQ(GlassProbe::panelRect(1), QRect(30, 224, 780, 78));
    EXPECT_EQ(GlassProbe::panelRect(2), QRect(30, 126, 780, 78));
    EXPECT_EQ(GlassProbe::panelRect(3), QRect(30, 28, 780, 78));
}

// Each panel blurs the window's own bands beneath it: at a band edge the
// colour is a mix, away from it the band's own hue shows, and the
// 10-point treatment's edge is sharper than the default one.
TEST(GlassProbe, ThePanelsBlurTheWindowsBands)
{
    // Has to outlive the window, which is built with it; declared first, it is destroyed last.
    AppNotifications notifications;
    std::unique_ptr<QWidget> window = GlassProbe::makeWindow(notifications);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Glass optical probe"));
    EXPECT_EQ(window->size(), QSize(840, 420));
    for (int i = 0; i < 4; ++i) {
        const QList<QLabel*> found = window->findChildren<QLabel*>();
        const auto label = std::find_if(found.begin(), found.end(),
                                        [&](QLabel* l) { return l->text() == GlassProbe::labels()[i]; });
        ASSERT_NE(label, found.end());
        // Mapped to window coordinates, since a label's own position is relative to its parent.
        // For panel 0 the result is (30 + 15, 322 + 26) = (45, 348).
        EXPECT_EQ((*label)->mapTo(window.get(), QPoint(0, 0)), GlassProbe::panelRect(i).topLeft() + QPoint(15, 26));
    }
    const QImage picture = window->grab().toImage();
    // A grab on a high density screen has more pixels than the widget has points. The positions
    // below are in points, so they are scaled first: at a ratio of 2, x = 210 reads pixel 420.
    const double ratio = picture.devicePixelRatio();
    auto at = [&](int x, int y) { return picture.pixelColor(QPoint(int(x * ratio), int(y * ratio))); };
    // The red-green edge lies at x = 210; the panels' middle rows.
    const int soft = GlassProbe::panelRect(0).center().y();
    const int lucent = GlassProbe::panelRect(1).center().y();
    // Outside the panels the bands are as painted.
    EXPECT_EQ(at(100, 5), ProbeColours::red);
    // Row 5 lies above the topmost panel, which begins at y = 28.
    EXPECT_EQ(at(300, 5), ProbeColours::green);
    // Inside, far from an edge the band's hue leads; at the edge red and
    // green mix.
    const QColor redSide = at(120, soft);
    EXPECT_GT(redSide.red(), redSide.green());
    // Both samples lie 90 points from the edge (210 - 120 and 300 - 210), more than four times the
    // 20-point radius, so little of the other band reaches them.
    const QColor greenSide = at(300, soft);
    EXPECT_GT(greenSide.green(), greenSide.red());
    const QColor edge = at(210, soft);
    // The four checks together ask for a real mix: each band's leading channel keeps more than 30
    // percent of its value away from the edge, yet stays below it. If the red side reads 200, the
    // edge has to read between 60 and 200.
    EXPECT_GT(edge.red(), redSide.red() * 0.3);
    EXPECT_GT(edge.green(), greenSide.green() * 0.3);
    EXPECT_LT(edge.red(), redSide.red());
    EXPECT_LT(edge.green(), greenSide.green());
    // 15 points past the edge the 10-point blur has left more of the red
    // band behind than the 20-point one.
    EXPECT_LT(at(225, lucent).red(), at(225, soft).red());
}

TEST(GlassProbe, DecimalTextOfTheFindings)
{
    struct Case {
        double value;
        const char* text;
    };
    // Whole values keep one decimal, so 600 becomes "600.0", while a fraction such as 0.15 is
    // written in its short form, without the further digits of its binary value.
    const std::vector<Case> cases{{0, "0.0"}, {600, "600.0"}, {0.15, "0.15"}, {-1.5, "-1.5"}, {64, "64.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(GlassProbe::decimalText(c.value), QString::fromUtf8(c.text)) << c.value;
}

// A widget is listed when it paints opaquely or fills a background with some
// alpha; the walk goes through unlisted widgets and stops below depth 6.
TEST(GlassProbe, LayerFindings)
{
    QWidget root;
    root.resize(600, 64);
    root.setAttribute(Qt::WA_OpaquePaintEvent);
    // Neither opaque nor filled, so it gets no line of its own, yet its child "filled" has to be
    // found through it.
    auto* plain = new QWidget(&root);
    plain->setGeometry(0, 0, 300, 64);
    auto* filled = new QWidget(plain);
    filled->setGeometry(10, 4, 20, 30);
    filled->setAutoFillBackground(true);
    QPalette palette = filled->palette();
    // An alpha of 128 out of 255 is the 0.5019607843137255 expected below.
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    filled->setPalette(palette);
    // Fills its background too, but with an alpha of 0, so it must stay out of the findings.
    auto* clear = new QWidget(plain);
    clear->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::transparent);
    clear->setPalette(palette);
    // A chain under the root: depths 1 to 8, each opaque.
    QWidget* parent = &root;
    // The root is depth 0, so the links at depths 1 to 6 are listed and those at 7 and 8 are not.
    // Each link's x is its own depth, which lets the expected lines tell the links apart.
    for (int depth = 1; depth <= 8; ++depth) {
        auto* link = new QWidget(parent);
        link->setObjectName(QString::number(depth));
        link->setGeometry(depth, 0, 5, 5);
        link->setAttribute(Qt::WA_OpaquePaintEvent);
        parent = link;
    }
    const QStringList findings = GlassProbe::layerFindings(&root, 0);
    // The order is that of a depth-first walk: the filled widget at depth 2 comes before the link
    // at depth 1, because its parent was added to the root first. Frames are relative to the
    // parent: the second link is listed at x = 2, though it lies at 1 + 2 = 3 in the root.
    const QStringList expected{
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(0.0, 0.0, 600.0, 64.0)"),
        QStringLiteral("QWidget opaque=false bg=0.5019607843137255 frame=(10.0, 4.0, 20.0, 30.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(1.0, 0.0, 5.0, 5.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(2.0, 0.0, 5.0, 5.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(3.0, 0.0, 5.0, 5.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(4.0, 0.0, 5.0, 5.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(5.0, 0.0, 5.0, 5.0)"),
        QStringLiteral("QWidget opaque=true bg=0.0 frame=(6.0, 0.0, 5.0, 5.0)"),
    };
    // Joined into one text, so a mismatch in number, order or wording prints both lists in full.
    EXPECT_EQ(findings.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(GlassProbe::layerFindings(nullptr, 0).isEmpty());
    // Starting at depth 7 is already past the limit, so even the opaque root gives nothing.
    EXPECT_TRUE(GlassProbe::layerFindings(&root, 7).isEmpty());
}

TEST(GlassProbe, ReportKeysAndFixedValues)
{
    struct Case {
        const char* name;
        bool translucentPanel;
        bool fillsPanel;
        // The expected report value: 0 for a see-through panel, 1 for one that fills its
        // background, and -1 for one that does neither. The last can't be confused with a real
        // alpha.
        double windowBackgroundAlpha;
        bool windowOpaque;
    };
    const std::vector<Case> cases{
        {"mounted panel", true, false, 0, false},
        {"panel without a background", false, false, -1, true},
        {"panel filling its background", false, true, 1, true},
    };
    // QJsonObject::keys() returns its keys sorted, so this list has to stay in alphabetical order;
    // a new key goes in at its sorted place.
    const QStringList keys{QStringLiteral("blurRadius"),          QStringLiteral("contentAlpha"),
                           QStringLiteral("hostingBackgroundAlpha"), QStringLiteral("hostingLayerOpaque"),
                           QStringLiteral("hostingOpaque"),       QStringLiteral("opaqueLayers"),
                           QStringLiteral("privateBlurAvailable"), QStringLiteral("systemScrimRemoved"),
                           QStringLiteral("variant11Applied"),    QStringLiteral("windowBackgroundAlpha"),
                           QStringLiteral("windowBlurAccepted"),  QStringLiteral("windowOpaque")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        panel.resize(600, 64);
        panel.setAttribute(Qt::WA_TranslucentBackground, c.translucentPanel);
        panel.setAutoFillBackground(c.fillsPanel);
        // Left with the defaults, neither filled nor opaque, which is why the hosting values below
        // are 0.0 and false in each row. The panel owns it and deletes it.
        auto* hosting = new QWidget(&panel);
        GlassProbe::Readings readings;
        readings.variantApplied = true;
        readings.windowBlurApplied = true;
        readings.hosting = hosting;
        readings.panel = &panel;
        const QJsonObject report = GlassProbe::report(readings);
        EXPECT_EQ(report.keys(), keys);
        EXPECT_EQ(report.value(QStringLiteral("blurRadius")), QJsonValue(0));
        EXPECT_EQ(report.value(QStringLiteral("privateBlurAvailable")), QJsonValue(false));
        // The two readings set to true above come back under other names: variantApplied as
        // variant11Applied and windowBlurApplied as windowBlurAccepted.
        EXPECT_EQ(report.value(QStringLiteral("variant11Applied")), QJsonValue(true));
        EXPECT_EQ(report.value(QStringLiteral("windowBlurAccepted")), QJsonValue(true));
        EXPECT_EQ(report.value(QStringLiteral("systemScrimRemoved")), QJsonValue(false));
        EXPECT_EQ(report.value(QStringLiteral("contentAlpha")).toDouble(), 1.0);
        EXPECT_EQ(report.value(QStringLiteral("windowBackgroundAlpha")).toDouble(), c.windowBackgroundAlpha);
        EXPECT_EQ(report.value(QStringLiteral("windowOpaque")).toBool(), c.windowOpaque);
        EXPECT_EQ(report.value(QStringLiteral("hostingBackgroundAlpha")).toDouble(), 0.0);
        EXPECT_FALSE(report.value(QStringLiteral("hostingLayerOpaque")).toBool());
    }
}

// The whole diagnostics: one compact line; a line that cannot be written is
// a failure said on the complaint stream, not a silent success.
TEST(GlassProbe, DiagnosticsPrintOneLineOrFail)
{
    struct Case {
        const char* name;
        bool writes;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"written", true, 0}, {"output refused", false, 1}}) {
        SCOPED_TRACE(c.name);
        AppNotifications notifications;
        QList<QByteArray> lines;
        QStringList complaints;
        GlassProbe::Output output;
        // Keeps the line even when it then refuses it, so the checks on the line's form run in
        // both rows. The answer decides the status: true gives 0, false gives 1.
        output.write = [&](const QByteArray& line) {
            lines.append(line);
            return c.writes;
        };
        output.complain = [&](const QString& line) { complaints.append(line); };
        EXPECT_EQ(GlassProbe::diagnostics(notifications, nullptr, output), c.status);
        // Fatal, because lines[0] is read next. It also means that a refused line is not tried
        // again.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith('\n'));
        // Together with the check on the ending, this rules out a newline inside the JSON, so a
        // reader can take the output as a single line.
        EXPECT_EQ(lines[0].count('\n'), 1);
        const QJsonObject report = parsedLine(lines[0]);
        // The same 12 keys that ReportKeysAndFixedValues lists by name; a new key changes this
        // count and the one in the next test.
        EXPECT_EQ(report.size(), 12);
        // The mounted surface made the panel see-through with a clear
        // background.
        EXPECT_EQ(report.value(QStringLiteral("windowOpaque")), QJsonValue(false));
        EXPECT_EQ(report.value(QStringLiteral("windowBackgroundAlpha")).toDouble(), 0.0);
        // A complaint is due exactly when the write was refused; a good run has to stay quiet.
        EXPECT_EQ(complaints.isEmpty(), c.writes);
    }
}

// The mode as a developer runs it: exit status and streams.
TEST(GlassProbe, DiagnosticsModeExitStatus)
{
    struct Case {
        const char* name;
        bool fullOutput;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"to a pipe", false, 0}, {"to a full device", true, 1}}) {
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create its widgets without a display server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // On Linux a write to /dev/full fails as if the disk had no room left, which brings about
        // the failed write in a real process. Otherwise the output stays on QProcess's own pipe,
        // to be read below.
        if (c.fullOutput)
            child.setStandardOutputFile(QStringLiteral("/dev/full"));
        child.start(testsupport::buildPath("pierlane"), {QStringLiteral("--glass-diagnostics")});
        // Fatal, since the exit code and the streams mean nothing until the child has ended.
        ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
        // An exit code is only valid after a normal exit, so a crash has to be told apart from
        // status 1 here.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), c.status);
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_FALSE(errors.contains(QStringLiteral("not available")));
        if (c.fullOutput) {
            EXPECT_TRUE(errors.contains(
                QStringLiteral("PierLane: the glass diagnostics could not be written to standard output.\n")));
        } else {
            // Read only in this branch: with the output sent to a device, QProcess has nothing to
            // hand back.
            const QByteArray line = child.readAllStandardOutput();
            EXPECT_EQ(parsedLine(line).size(), 12);
        }
    }
}
