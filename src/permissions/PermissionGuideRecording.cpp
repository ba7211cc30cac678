/*
 * Finds the demo movies on disk and returns them as a map from permission to file URL. bundled()
 * takes the first resource folder that exists and hands it to load(), which tries each
 * permission's base name with each extension. Only the presence of a file is checked; no movie is
 * opened here, so an unplayable one still gets an entry.
 */
#include "permissions/PermissionGuideRecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pierlane {

namespace {
const QString folderName = QStringLiteral("PermissionGuides");
}

QString PermissionGuideRecording::baseName(OnboardingPermission permission)
{
    // These are names of files on disk, so a changed string no longer finds recordings saved under
    // the old one.
    switch (permission) {
    case OnboardingPermission::accessibility: return QStringLiteral("01-accessibility");
    case OnboardingPermission::screenRecording: return QStringLiteral("02-screen-recording");
    case OnboardingPermission::reminders: return QStringLiteral("03-reminders");
    case OnboardingPermission::microphone: return QStringLiteral("04-microphone");
    case OnboardingPermission::notifications: return QStringLiteral("05-notifications");
    case OnboardingPermission::automation: return QStringLiteral("06-browser-automation");
    case OnboardingPermission::weatherLocation: return QStringLiteral("07-weather-location");
    }
    return {};
}

const QStringList& PermissionGuideRecording::extensions()
{
    static const QStringList list{QStringLiteral("mov"), QStringLiteral("mp4")};
    return list;
}

PermissionGuideRecordings PermissionGuideRecording::load(const QString& folder)
{
    PermissionGuideRecordings recordings;
    // QDir takes an empty path as the current directory, which would then be searched for movies.
    if (folder.isEmpty())
        return recordings;
    const QDir dir(folder);
    for (OnboardingPermission permission : allCases<OnboardingPermission>()) {
        for (const QString& extension : extensions()) {
            const QString path = dir.filePath(baseName(permission) + QLatin1Char('.') + extension);
            // A folder of that name is no movie.
            if (QFileInfo(path).isFile()) {
                recordings.insert(permission, PermissionGuideRecording{QUrl::fromLocalFile(path), QImage()});
                // The first extension found wins: with both a .mov and an .mp4 present, the .mp4
                // is ignored.
                break;
            }
        }
    }
    return recordings;
}

QStringList PermissionGuideRecording::resourceFolders()
{
    QStringList folders;
    const QString executableDir = QCoreApplication::applicationDirPath();
    // An empty directory would turn the candidate into a path relative to the current directory.
    if (!executableDir.isEmpty())
        folders.append(QDir(executableDir).filePath(folderName));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(data).filePath(QStringLiteral("pierlane/") + folderName));
    return folders;
}

std::optional<QString> PermissionGuideRecording::resourceFolder()
{
    for (const QString& folder : resourceFolders()) {
        // Existence alone decides. An empty folder beside the executable still ends the search,
        // and movies in a later data folder are then not used.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return std::nullopt;
}

PermissionGuideRecordings PermissionGuideRecording::bundled()
{
    const std::optional<QString> folder = resourceFolder();
    return folder ? load(*folder) : PermissionGuideRecordings{};
}

} // namespace pierlane
