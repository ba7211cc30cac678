#include "platform/linux/DesktopUrlOpener.h"

#include "platform/ChildProcess.h"
#include "platform/LaunchFolder.h"

#include <QDesktopServices>
#include <QStandardPaths>

#include <algorithm>

namespace pierlane {

const QStringList& DesktopUrlOpener::schemes()
{
    static const QStringList names{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                   QStringLiteral("mailto")};
    return names;
}

DesktopUrlOpener::DesktopUrlOpener(QObject* parent)
    : QObject(parent)
{
    // QDesktopServices answers true for whatever a handler did, so a caller
    // would never hear of an address that could not be opened: without
    // xdg-open the addresses stay with Qt's own opener, which says so.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return;
    m_installed = true;
    for (const QString& scheme : schemes())
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

DesktopUrlOpener::~DesktopUrlOpener()
{
    if (!m_installed)
        return;
    for (const QString& scheme : schemes())
        QDesktopServices::unsetUrlHandler(scheme);
}

bool DesktopUrlOpener::open(const QUrl& url)
{
    if (!url.isValid() || !schemes().contains(url.scheme()))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    std::erase_if(m_children, [](const std::unique_ptr<ChildProcess>& child) { return !child->isRunning(); });
    ChildProcess::Options options;
    options.workingDirectory = launchFolder();
    options.discardOutput = true;
    // The address begins with its scheme, so xdg-open never reads it as an
    // option.
    std::unique_ptr<ChildProcess> child =
        ChildProcess::start(opener, {QString::fromLatin1(url.toEncoded())}, options);
    if (!child)
        return false;
    m_children.push_back(std::move(child));
    return true;
}

void DesktopUrlOpener::openUrl(const QUrl& url)
{
    // Called from inside QDesktopServices::openUrl, a second call goes past
    // the handlers to Qt's own opener.
    if (!open(url))
        QDesktopServices::openUrl(url);
}

} // namespace pierlane
