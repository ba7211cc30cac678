#pragma once

// What a tool render fails with: the bitmap writer's own two failures, in
// the fixed domain "NativeToolsPreview", or a file system failure passed on
// with the system's words. Thrown by value; the first one ends a run.

#include <QString>

namespace pierlane {

struct NativeToolsPreviewError {
    static inline const QString domain = QStringLiteral("NativeToolsPreview");
    // No bitmap could be made for the view's bounds.
    static constexpr int noBitmap = 1;
    // The bitmap gave no PNG data.
    static constexpr int noPNGData = 2;

    // `domain` for the writer's own failures; empty for a file system one.
    QString errorDomain;
    int code = 0;
    // The file system's own sentence; empty for the writer's failures.
    QString reason;

    static NativeToolsPreviewError writer(int code) { return {domain, code, {}}; }
    static NativeToolsPreviewError fileSystem(const QString& reason) { return {{}, 0, reason}; }

    // One line for a person: the system's sentence, or for the writer's own
    // failures "The operation couldn’t be completed. (NativeToolsPreview
    // error N.)".
    QString localizedDescription() const;

    friend bool operator==(const NativeToolsPreviewError&, const NativeToolsPreviewError&) = default;
};

} // namespace pierlane
