#pragma once

// A clipboard history service for the views' tests: switched on, loaded from
// a saved history of the test's clips in a private folder, over in-memory
// defaults and an in-memory pasteboard, with a page-preview fetch that stays
// running until the test lets it end (so a fetch can be watched while it
// runs). Nothing is captured: the service is never polled.

#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardTestSupport.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace pierlane::testsupport {

inline ClipboardManagerItem preparedItem(const ClipboardManagerSnapshot& snapshot, int secondsAgo)
{
    std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(snapshot);
    if (!item)
        return {};
    item->added = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - secondsAgo, Qt::UTC);
    return *item;
}

inline ClipboardManagerItem textClip(const QString& text, int secondsAgo = 0)
{
    return preparedItem(textSnapshot(text), secondsAgo);
}

inline ClipboardManagerItem linkClip(const QString& link, int secondsAgo = 0)
{
    ClipboardManagerItem item = preparedItem(textSnapshot(link), secondsAgo);
    return item;
}

inline ClipboardManagerItem imageClip(int width, int height, int secondsAgo = 0)
{
    return preparedItem(clipSnapshot({{ClipPolicy::pngType, encodedImage(width, height)}}), secondsAgo);
}

inline ClipboardManagerItem fileClip(const QStringList& urls, int secondsAgo = 0)
{
    return preparedItem(fileSnapshot(urls), secondsAgo);
}

class ClipboardViewsHarness {
public:
    explicit ClipboardViewsHarness(const QList<ClipboardManagerItem>& items, bool previews = true,
                                   bool paused = false)
    {
        folder = root.path() + QStringLiteral("/store");
        if (!items.isEmpty())
            ClipboardManagerCache(folder).save(items, 1);
        defaults.setValue(ClipboardManagerService::enabledKey, true);
        defaults.setValue(ClipboardManagerService::previewsKey, previews);
        defaults.setValue(ClipboardManagerService::pausedKey, paused);
        ClipboardManagerServiceEnvironment env;
        env.defaults = &defaults;
        env.cache = std::make_shared<ClipboardManagerCache>(folder);
        env.pasteboard = &pasteboard;
        env.executable = QStringLiteral("/nonexistent/pierlane");
        env.readSnapshot = [](const QString&, const QStringList&, int, double, UtilityProcessCancellation&) {
            return std::optional<QByteArray>();
        };
        const std::shared_ptr<std::atomic<bool>> open = m_fetchOpen;
        env.fetchPreview = [open](const QString&, UtilityProcessCancellation& cancellation) {
            while (!open->load() && !cancellation.isCancelled())
                QThread::msleep(2);
            return std::optional<ClipboardManagerPreviewResult>();
        };
        env.saveDelayMs = 0;
        service = std::make_unique<ClipboardManagerService>(std::move(env));
        service->open();
        waitUntil([this] { return service->loaded() && !service->loading(); });
    }

    ~ClipboardViewsHarness()
    {
        m_fetchOpen->store(true);
        service.reset();
    }

    // Lets a running fetch end (without a result).
    void finishFetch() { m_fetchOpen->store(true); }

    QTemporaryDir root;
    QString folder;
    MemoryUserDefaults defaults;
    MemoryPasteboard pasteboard;
    std::unique_ptr<ClipboardManagerService> service;

private:
    std::shared_ptr<std::atomic<bool>> m_fetchOpen = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pierlane::testsupport
