#pragma once

// The plain values every part of the PDF workbench shares: the limits that
// bound a workbench and an export, the failures with the sentences the window
// shows unchanged, one imported file, one page of the assembly, and the
// ordered assembly with its selection and the edits behind the page list's
// buttons. Nothing here touches files, threads or a PDF library; safe to
// create and copy on any thread.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace pierlane {

struct PDFWorkbenchLimits {
    // A value made without arguments holds the one set every caller passes.
    qint64 files = 12;
    qint64 pages = 300;
    qint64 fileBytes = 33'554'432;
    qint64 totalBytes = 134'217'728;
    qint64 outputBytes = 201'326'592;

    friend bool operator==(const PDFWorkbenchLimits&, const PDFWorkbenchLimits&) = default;
};

enum class PDFWorkbenchError {
    localFile,
    readFailed,
    malformed,
    encrypted,
    fileLimit,
    pageLimit,
    byteLimit,
    emptySelection,
    missingPage,
    outputExists,
    saveFailed,
    outputLimit,
};

// The sentence shown for `error`, word for word (errorDescription).
QString message(PDFWorkbenchError error);
const QList<PDFWorkbenchError>& allPDFWorkbenchErrors();

// Whoever owns the work gave up: never a failure.
struct PDFWorkbenchCancelled {
    friend bool operator==(PDFWorkbenchCancelled, PDFWorkbenchCancelled) { return true; }
};

// What a step of the workbench ends with: its value, a failure or the
// cancellation.
template <typename T>
using PDFWorkbenchOutcome = std::variant<T, PDFWorkbenchError, PDFWorkbenchCancelled>;
// For steps without a value.
using PDFWorkbenchDone = std::monostate;

// The failure `outcome` ended with; nothing for a value or a cancellation.
template <typename T>
std::optional<PDFWorkbenchError> failureOf(const PDFWorkbenchOutcome<T>& outcome)
{
    if (const auto* error = std::get_if<PDFWorkbenchError>(&outcome))
        return *error;
    return std::nullopt;
}

struct PDFWorkbenchSource {
    QUuid id;
    QUrl url;
    // The whole file as read once at import; previews and exports are made
    // from these bytes, the file is never opened again.
    QByteArray data;

    friend bool operator==(const PDFWorkbenchSource&, const PDFWorkbenchSource&) = default;
};

struct PDFWorkbenchPage {
    QUuid id;
    QUuid sourceID;
    QString sourceName;
    qint64 sourceIndex = 0;
    // Degrees clockwise, always 0, 90, 180 or 270.
    qint64 rotation = 0;

    // All five fields: a turned page is no longer equal to what it was, which
    // the preview cache relies on.
    friend bool operator==(const PDFWorkbenchPage&, const PDFWorkbenchPage&) = default;
};

size_t qHash(const PDFWorkbenchPage& page, size_t seed = 0);

// `degrees` reduced into 0...359 (a negative remainder gets 360 added).
qint64 normalizedRotation(qint64 degrees);

struct PDFWorkbenchAssembly {
    QList<PDFWorkbenchPage> pages;
    // May hold ids no page has; every operation ignores them.
    QSet<QUuid> selection;

    // The selected pages in the order of `pages`.
    QList<PDFWorkbenchPage> selectedPages() const;
    void removeSelected();
    // Every selected page one place towards the first page (`up`) or the
    // last, adjacent selected pages as a block.
    void moveSelected(bool up);
    // Every selected page a quarter turn clockwise.
    void rotateSelected();

    friend bool operator==(const PDFWorkbenchAssembly&, const PDFWorkbenchAssembly&) = default;
};

enum class PDFWorkbenchAction {
    arrange,
    extract,
    rotate,
};

QString rawValue(PDFWorkbenchAction action);
template <> std::optional<PDFWorkbenchAction> fromRawValue<PDFWorkbenchAction>(const QString& raw);
template <> const std::vector<PDFWorkbenchAction>& allCases<PDFWorkbenchAction>();

} // namespace pierlane
