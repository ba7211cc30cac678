#pragma once

// Small PDF files written out by hand for tests that need pages of a known
// size, box and rotation: each page fills its left half (as stored, before
// its rotation) with pure red over the page's white, so that a drawn page
// shows which way it was turned.

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <optional>

namespace pierlane::testsupport {

struct TestPdfPage {
    QRectF mediaBox;
    std::optional<QRectF> cropBox;
    int rotate = 0;
};

// A complete PDF (header, objects, cross-reference table, trailer) of
// `pages`, in this order.
QByteArray testPdf(const QList<TestPdfPage>& pages);

} // namespace pierlane::testsupport
