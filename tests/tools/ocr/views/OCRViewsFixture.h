#pragma once

// A text-recognition model over in-memory stand-ins that the test answers:
// every recognition, panel and write waits until the test delivers it, so
// the views can be looked at in each state the model passes through.

#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/OCRModelFixture.h"

#include <QApplication>
#include <QUrl>

#include <functional>
#include <memory>

namespace pierlane::ocrviews {

inline const QString ellipsis = QString(QChar(0x2026));

// The model's own test stand-ins: the panels and the event-loop helpers.
using ocrtest::Panels;
using ocrtest::Request;
using ocrtest::settle;
using ocrtest::waitUntil;

struct Fixture {
    MemorySystemAppearance appearance; // light: the window must stay dark anyway
    AppNotifications notifications;
    PermissionSettingsHandoff handoff; // no settings provider: nothing opens here
    // The quick check says no; access counts as allowed once a capture or a
    // verification proved it.
    bool preflight = false;
    int verifications = 0;
    std::function<void(std::optional<ScreenCaptureError>)> pendingVerification;
    ScreenCapturePermission permission{
        handoff, notifications, [this](std::function<void(bool)> answer) { answer(preflight); },
        [this](std::function<void(std::optional<ScreenCaptureError>)> done) {
            ++verifications;
            pendingVerification = std::move(done);
        }};
    MemoryPasteboard pasteboard;
    Panels panels;
    QList<Request> recognitions;
    // How many times the recogniser was asked to get ready.
    int preparations = 0;
    std::function<void(bool)> pendingWrite;
    int captures = 0;
    std::unique_ptr<OCRModel> model;

    Fixture()
    {
        OCRModel::Operations operations;
        operations.recognizer = [this](const QUrl& url, OCRModel::Progress progress,
                                       OCRModel::Cancellation cancellation, OCRModel::Deliver deliver) {
            recognitions.append({url, std::nullopt, std::move(progress), std::move(cancellation), std::move(deliver)});
        };
        operations.prepare = [this] { ++preparations; };
        operations.writeText = [this](const QUrl&, const QByteArray&, std::function<void(bool)> done) {
            pendingWrite = std::move(done);
        };
        model = std::make_unique<OCRModel>(permission, pasteboard, panels, std::move(operations));
        permission.recordCaptureAccess(true);
    }

    std::function<void()> captureAction()
    {
        return [this] { ++captures; };
    }

    static QUrl file(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/pictures/") + name); }

    // A file recognition under way, waiting for its result.
    Request& recognising(const QString& name = QStringLiteral("receipt.png"))
    {
        const qsizetype before = recognitions.size();
        model->accept({file(name)});
        waitUntil([&] { return recognitions.size() > before; });
        return recognitions.last();
    }

    // A finished recognition of a 640 × 480 image.
    void recognised(const QString& text, const QString& name = QStringLiteral("receipt.png"))
    {
        recognising(name).deliver(OCRResult{text, 640, 480});
        waitUntil([this] { return !model->isBusy(); });
    }

    void failed(OCRError error)
    {
        recognising().deliver(error);
        waitUntil([this] { return !model->isBusy(); });
    }

    // The text written to its destination is under way.
    void saving()
    {
        model->saveText();
        panels.shown.last()->chosen(QUrl::fromLocalFile(QStringLiteral("/documents/recognized-text.txt")));
        waitUntil([this] { return model->isSaving(); });
    }
};

} // namespace pierlane::ocrviews
