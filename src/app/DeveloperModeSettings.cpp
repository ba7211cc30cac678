/*
 * Redirects four per-user folder variables to subfolders of a fresh temporary directory for as
 * long as the object lives. The constructor saves the old values, creates the folders and only
 * then changes the environment; the destructor undoes that change if it was made. m_previous pairs
 * with variables() by position, so both loops must walk the same order.
 */
#include "app/DeveloperModeSettings.h"

#include <QDir>
#include <QFile>

namespace pierlane {

namespace {

// The folder each variable names, under the private root.
const char* folderName(const QByteArray& variable)
{
    if (variable == "XDG_CONFIG_HOME")
        return "config";
    if (variable == "XDG_DATA_HOME")
        return "data";
    if (variable == "XDG_CACHE_HOME")
        return "cache";
    // Takes XDG_STATE_HOME and any name not matched above. Another variable added without its own
    // case would share "state", and the second mkdir of that name would fail, leaving the object
    // not ready.
    return "state";
}

} // namespace

bool DeveloperModeSettings::keepsApart(LaunchMode mode)
{
    switch (mode) {
    case LaunchMode::renderScriptReader:
    case LaunchMode::stressDock:
    case LaunchMode::stressSettings:
    case LaunchMode::stressNotch:
    case LaunchMode::previewNativeTools:
    case LaunchMode::renderNativeTools:
    case LaunchMode::glassDiagnostics:
    case LaunchMode::glassProbe:
    case LaunchMode::exportWidgets:
        return true;
    case LaunchMode::clipboardHelper:
    case LaunchMode::dockWatchdog:
    case LaunchMode::renderCurrentDock:
    case LaunchMode::connectGitHubCli:
    case LaunchMode::captureDock:
    case LaunchMode::diagnostics:
    case LaunchMode::permissionDiagnostics:
    case LaunchMode::mediaHelper:
    case LaunchMode::normalLaunch:
        return false;
    }
    // Reached only by a value outside the listed enumerators; without a default label, compilers
    // can warn about an unhandled mode.
    return false;
}

const std::vector<QByteArray>& DeveloperModeSettings::variables()
{
    static const std::vector<QByteArray> names{"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                               "XDG_STATE_HOME"};
    return names;
}

DeveloperModeSettings::DeveloperModeSettings()
    : m_folder(QDir::tempPath() + QStringLiteral("/pierlane-developer-XXXXXX"))
{
    for (const QByteArray& variable : variables()) {
        // A variable set to an empty value is kept as an empty array, distinct from nullopt, so
        // the destructor restores it instead of unsetting it.
        m_previous.push_back(qEnvironmentVariableIsSet(variable.constData())
                                 ? std::optional<QByteArray>(qgetenv(variable.constData()))
                                 : std::nullopt);
    }
    if (!m_folder.isValid())
        return;
    // QTemporaryDir makes the root private to this user (0700).
    const QDir root(m_folder.path());
    // All folders come first: a failure here returns with the environment still untouched.
    for (const QByteArray& variable : variables()) {
        const QString name = QString::fromLatin1(folderName(variable));
        if (!root.mkdir(name))
            return;
    }
    for (const QByteArray& variable : variables())
        qputenv(variable.constData(), QFile::encodeName(root.filePath(QString::fromLatin1(folderName(variable)))));
    m_ready = true;
}

DeveloperModeSettings::~DeveloperModeSettings()
{
    // The body runs before m_folder is destroyed, so the variables stop naming the folders before
    // those are removed.
    if (m_ready) {
        for (std::size_t i = 0; i < variables().size(); ++i) {
            if (m_previous[i])
                qputenv(variables()[i].constData(), *m_previous[i]);
            else
                qunsetenv(variables()[i].constData());
        }
    }
    // QTemporaryDir removes the folders with everything the mode left there.
}

QString DeveloperModeSettings::root() const
{
    return m_ready ? m_folder.path() : QString();
}

} // namespace pierlane
