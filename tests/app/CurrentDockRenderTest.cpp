// The current-dock render mode run as the real `pierlane` executable in a
// private home: the two pictures land where asked (parents created, old
// files replaced), a failure is reported on both output streams with a
// non-zero status, and neither run changes a byte of the user's data or
// settings folders.
#include "app/CurrentDockRender.h"

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

struct RenderRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// A private home: data, settings, cache and runtime folders, and a place
// for the pictures, all under one temporary folder.
class RenderHome {
public:
    RenderHome()
    {
        for (const char* folder : {"data/PierLane", "config/PierLane", "cache", "runtime", "out"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool isValid() const { return m_root.isValid(); }
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    RenderRun run(const QString& folder) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(path(QStringLiteral("out")));
        child.start(pierlane::testsupport::buildPath("pierlane"), {QStringLiteral("--render-current-dock"), folder});
        RenderRun result;
        result.finished = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
        result.exitCode = child.exitCode();
        result.out = QString::fromLocal8Bit(child.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(child.readAllStandardError());
        return result;
    }

    // Every file under the user's data and settings folders with its bytes.
    QMap<QString, QByteArray> userFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const char* folder : {"data", "config"}) {
            QDirIterator it(path(QString::fromLatin1(folder)), QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                QFile in(file);
                files.insert(file, in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>"));
            }
        }
        return files;
    }

    bool writeFile(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_root{pierlane::testsupport::privateRoot() + QStringLiteral("/render-XXXXXX")};
};

QByteArray renderTestDocument(DockAppearance appearance)
{
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.appearance = appearance;
    QJsonObject document;
    document.insert(QStringLiteral("version"), DockStore::documentVersion);
    document.insert(QStringLiteral("configuration"), configuration.toJson());
    document.insert(QStringLiteral("presets"), QJsonArray());
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

const QColor renderTestBackground(36, 36, 38);

} // namespace

TEST(CurrentDockRender, WritesBothPicturesAndSavesNothing)
{
    struct Case {
        const char* name;
        std::optional<DockAppearance> appearance; // absent: no configuration file
        // The folder exists with an old picture in it; otherwise neither it
        // nor its parent exists yet.
        bool oldPicture;
    };
    const Case cases[] = {
        {"dark configuration over an old picture", DockAppearance::dark, true},
        {"light configuration into new folders", DockAppearance::light, false},
        {"no configuration yet", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHome home;
        ASSERT_TRUE(home.isValid());
        if (c.appearance) {
            ASSERT_TRUE(home.writeFile(QStringLiteral("data/PierLane/configuration.json"),
                                       renderTestDocument(*c.appearance)));
        }
        ASSERT_TRUE(home.writeFile(QStringLiteral("config/PierLane/defaults.ini"),
                                   "[General]\nalbumAmbientEnabled=false\ndefaultDockSmartOrder=true\n"));
        // Parents that do not exist yet are created; an old picture is replaced.
        const QString folder = home.path(QStringLiteral("out/pictures/today"));
        if (c.oldPicture) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(home.writeFile(QStringLiteral("out/pictures/today/github-live.png"), "not a picture"));
        }
        const QMap<QString, QByteArray> before = home.userFiles();

        const RenderRun run = home.run(QStringLiteral("pictures/today"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, CurrentDockRender::successMessage + QLatin1Char('\n'));
        EXPECT_FALSE(run.err.contains(CurrentDockRender::failurePrefix)) << run.err.toStdString();

        const QImage current(QDir(folder).filePath(CurrentDockRender::currentFileName), "PNG");
        ASSERT_FALSE(current.isNull());
        // Padding of 20 around the dock, laid out for the offscreen screen
        // (800 wide, so at most 768 for the dock).
        EXPECT_GT(current.width(), 40);
        EXPECT_LE(current.width(), 768 + 40);
        EXPECT_GT(current.height(), 40);
        EXPECT_EQ(current.pixelColor(1, 1), renderTestBackground);
        EXPECT_EQ(current.pixelColor(current.width() - 2, current.height() - 2), renderTestBackground);

        const QImage github(QDir(folder).filePath(CurrentDockRender::githubFileName), "PNG");
        ASSERT_FALSE(github.isNull());
        // The widget is 300 wide and 64 high, with a caption and 18 around.
        EXPECT_EQ(github.width(), 300 + 2 * 18);
        EXPECT_GT(github.height(), 64 + 2 * 18 + 10);
        EXPECT_EQ(github.pixelColor(1, 1), renderTestBackground);

        EXPECT_EQ(home.userFiles(), before);
        // Nothing lands beside the user's configuration either.
        EXPECT_EQ(QDir(home.path(QStringLiteral("data/PierLane"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  c.appearance ? QStringList{QStringLiteral("configuration.json")} : QStringList{});
    }
}

TEST(CurrentDockRender, FailuresGoToBothStreamsWithANonZeroStatus)
{
    struct Case {
        const char* name;
        // Prepares the home and answers the folder to render into.
        std::function<QString(RenderHome&)> prepare;
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [](RenderHome& home) {
             home.writeFile(QStringLiteral("out/taken"), "a file, not a folder");
             return home.path(QStringLiteral("out/taken"));
         }},
        {"a parent that is a file",
         [](RenderHome& home) {
             home.writeFile(QStringLiteral("out/taken"), "a file, not a folder");
             return home.path(QStringLiteral("out/taken/inside"));
         }},
        {"a folder where the first picture should be",
         [](RenderHome& home) {
             QDir().mkpath(home.path(QStringLiteral("out/blocked/current-bar-render.png/kept")));
             return home.path(QStringLiteral("out/blocked"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHome home;
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(home.writeFile(QStringLiteral("data/PierLane/configuration.json"),
                                   renderTestDocument(DockAppearance::dark)));
        const QString folder = c.prepare(home);
        const QMap<QString, QByteArray> before = home.userFiles();

        const RenderRun run = home.run(folder);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(CurrentDockRender::failurePrefix)) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(CurrentDockRender::failurePrefix)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(CurrentDockRender::successMessage));
        // The second picture is not drawn after the first one failed.
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(CurrentDockRender::githubFileName)));
        EXPECT_FALSE(QFileInfo(QDir(folder).filePath(CurrentDockRender::currentFileName)).isFile());
        EXPECT_EQ(home.userFiles(), before);
    }
}
