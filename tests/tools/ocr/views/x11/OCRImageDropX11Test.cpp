// A file dragged onto the text-recognition window's image source box on a
// real X server: the window runs in a probe under Xvfb with openbox, the
// project's drag source offers a "text/uri-list" body over XDND, xdotool
// moves the real pointer from the source onto the box, and the probe reports
// the recognition the drop started and the text the editor then shows. A
// drag of web addresses only is neither answered nor dropped.

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane::testsupport;

namespace image_drop_x11_test {

// A program of the test's own whose standard output is read line by line.
class Helper {
public:
    Helper(const QProcessEnvironment& environment, const char* name, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(buildPath(name), arguments);
    }
    ~Helper()
    {
        m_process.closeWriteChannel(); // both helpers quit when their input closes
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Whether a line starting with `prefix` has come (within `timeoutMs`);
    // the first such line in `line`.
    bool said(const QByteArray& prefix, int timeoutMs = 15000, QByteArray* line = nullptr)
    {
        return waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            for (const QByteArray& each : m_output.split('\n')) {
                if (each.startsWith(prefix)) {
                    if (line)
                        *line = each;
                    return true;
                }
            }
            return false;
        }, timeoutMs);
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

class OCRImageDropX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid());
        m_environment = m_server.environment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    bool xdotool(const QStringList& arguments) const { return m_server.run(QStringLiteral("xdotool"), arguments); }

    // Starts the drag source offering `body`, presses in its window and moves
    // the pointer over the middle of `box` for a while; answers whether the
    // box took the hovering drag. The button is released over the box.
    bool dragOver(Helper*& source, const QByteArray& body, const QRect& box, int hoverMs)
    {
        const QString bodyFile = m_home.filePath(QStringLiteral("drag-%1.urilist").arg(++m_drags));
        QFile file(bodyFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            return false;
        file.close();
        m_sources.push_back(std::make_unique<Helper>(m_environment, "pierlane_drag_source",
                                                     QStringList{QStringLiteral("drag-source"), bodyFile}));
        source = m_sources.back().get();
        EXPECT_TRUE(source->said("ready")) << "the drag source did not show its window";
        bool pressed = false;
        for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")});
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            pressed = source->said("pressed", 3000);
            if (!pressed)
                xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
        EXPECT_TRUE(pressed) << "the drag source never got the press";
        // Nudge the pointer over the box's middle until the box answers (or
        // the time is up).
        int step = 0;
        const bool answered = waitUntil([&] {
            xdotool({QStringLiteral("mousemove"), QString::number(box.center().x() + step++ % 5),
                     QString::number(box.center().y())});
            spinFor(50);
            return source->said("action copy", 0);
        }, hoverMs);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return answered;
    }

    XServer m_server;
    QTemporaryDir m_home{privateRoot() + QStringLiteral("/ocr-drop-XXXXXX")};
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<Helper>> m_sources;
    int m_drags = 0;
};

QRect parseBox(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 5)
        return {};
    return QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
}

TEST_F(OCRImageDropX11Test, AnImageDroppedOnTheSourceBoxIsRecognisedAndWebAddressesAreRefused)
{
    Helper probe(m_environment, "pierlane_ocr_view_probe", {});
    QByteArray boxLine;
    ASSERT_TRUE(probe.said("BOX ", 20000, &boxLine)) << "the view never came up: " << probe.output().toStdString();
    const QRect box = parseBox(boxLine);
    ASSERT_FALSE(box.isEmpty()) << boxLine.toStdString();

    // Web addresses only: the box does not take the drag, nothing starts.
    Helper* source = nullptr;
    EXPECT_FALSE(dragOver(source, "https://example.com/poster.png\r\n", box, 2500))
        << "source said: " << source->output().toStdString();
    spinFor(300);
    EXPECT_FALSE(probe.said("RECOGNIZE", 0)) << probe.output().toStdString();

    // One local image: taken, dropped, recognised, shown.
    const QString image = m_home.filePath(QStringLiteral("poster.png"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(image));
    ASSERT_TRUE(dragOver(source, QUrl::fromLocalFile(image).toEncoded() + "\r\n", box, 10000))
        << "the box never took the drag; source said: " << source->output().toStdString();
    QByteArray recognised;
    ASSERT_TRUE(probe.said("RECOGNIZE ", 15000, &recognised)) << probe.output().toStdString();
    EXPECT_EQ(recognised, "RECOGNIZE " + image.toUtf8());
    EXPECT_TRUE(probe.said("TEXT Dropped text")) << probe.output().toStdString();
}

} // namespace image_drop_x11_test
