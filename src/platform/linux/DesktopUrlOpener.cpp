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
    for (const QString& scheme : schemes())
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

DesktopUrlOpener::~DesktopUrlOpener()
{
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
