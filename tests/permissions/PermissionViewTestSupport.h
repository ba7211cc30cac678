#pragma once

// Shared pieces of the permission view tests: the process's settings hand-off
// pointed at an in-memory provider for one test, a provider whose microphone
// request waits until the test lets it answer, and small widget helpers.

#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySettingsPrograms.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

// A hand-off over `provider` for the length of one test, to hand to the
// views under test, opening targets through in-memory settings programs
// (the given ones installed; opens succeed unless told).
class HandoffScope {
public:
    explicit HandoffScope(std::shared_ptr<MemoryPermissionProvider> provider, QSet<QString> installed = {},
                          QString calendarFolder = {})
        : m_provider(std::move(provider))
        , m_programs(std::move(installed), std::move(calendarFolder))
    {
        m_handoff.install(nullptr);
        m_handoff.installPrograms(m_programs.programs());
    }
    HandoffScope(const HandoffScope&) = delete;
    HandoffScope& operator=(const HandoffScope&) = delete;

    PermissionSettingsHandoff& get() { return m_handoff; }
    MemorySettingsPrograms& programs() { return m_programs; }

private:
    std::shared_ptr<MemoryPermissionProvider> m_provider;
    MemorySettingsPrograms m_programs;
    PermissionSettingsHandoff m_handoff;
};

// A microphone request that blocks its worker thread until release().
class GatedPermissionProvider : public MemoryPermissionProvider {
public:
    Status requestMicrophone() override
    {
        m_entered.release();
        m_gate.acquire();
        return MemoryPermissionProvider::requestMicrophone();
    }
    // Waits until a request is blocked in the provider.
    bool waitForRequest() { return m_entered.tryAcquire(1, 5000); }
    void release() { m_gate.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_gate;
};

// A label or button that was not hidden (its window may not be shown).
inline bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// How many colours an image holds (every other pixel): a blank plate has one.
inline int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

// Grabs the widget into a PNG in `folder` and reads it back; a copy also
// goes to $PIERLANE_VIEW_SNAPSHOTS when that is set, for looking at.
inline QImage grabToPng(QWidget* widget, const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    EXPECT_TRUE(widget->grab().save(path, "PNG")) << path.toStdString();
    const QImage image(path);
    const QString snapshots = qEnvironmentVariable("PIERLANE_VIEW_SNAPSHOTS");
    if (!snapshots.isEmpty() && QDir().mkpath(snapshots))
        image.save(QDir(snapshots).filePath(name));
    return image;
}

} // namespace pierlane::testsupport
