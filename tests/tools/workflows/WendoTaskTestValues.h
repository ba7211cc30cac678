#pragma once

// What the workflow model's and window's tests share: an inspected file as
// a test writes it down, and a turn of the event loop that lets the work's
// posted ends reach the model.

#include "tools/workflows/WendoTaskValues.h"

#include <QCoreApplication>

namespace pierlane::wendotest {

// The record of /chosen/<name>: one page (none for a presentation), 1,000
// bytes, the format of its kind.
inline WendoTaskFile chosen(const QString& name, WendoTaskFileKind kind = WendoTaskFileKind::image)
{
    const QString format = kind == WendoTaskFileKind::image ? QStringLiteral("PNG")
                           : kind == WendoTaskFileKind::pdf ? QStringLiteral("PDF")
                                                            : QStringLiteral("PPTX");
    return {QUrl::fromLocalFile(QStringLiteral("/chosen/") + name), kind, format,
            kind == WendoTaskFileKind::presentation ? 0 : 1, 1'000};
}

inline void deliver()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace pierlane::wendotest
