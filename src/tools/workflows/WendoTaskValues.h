#pragma once

// The vocabulary of the file workflows: what an inspected input is, the six
// recipes with their cards, the numbered steps of a plan and the plan
// itself, a saved result, the phases of the workflow window and the
// workflow's own failures with their sentences. The window model, the
// window and the executor share these values, so the plan that runs is the
// plan the user reviewed. Plain values; any thread.

#include "foundation/RawValue.h"
#include "tools/conversion/FileConversionValues.h"
#include "tools/pdf/PDFWorkbenchValues.h"
#include "tools/presentations/PresentationPDFError.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <variant>

namespace pierlane {

enum class WendoTaskFileKind {
    image,
    pdf,
    presentation,
};

QString rawValue(WendoTaskFileKind kind);
template <> std::optional<WendoTaskFileKind> fromRawValue<WendoTaskFileKind>(const QString& raw);
template <> const std::vector<WendoTaskFileKind>& allCases<WendoTaskFileKind>();

// One inspected input. The five fields are the fingerprint a run compares
// against the reviewed selection: an input whose kind, format, page count or
// size changed no longer matches.
struct WendoTaskFile {
    // As chosen (not standardised); also the file's identity in lists.
    QUrl url;
    WendoTaskFileKind kind = WendoTaskFileKind::image;
    // "PNG", "PDF", "PPTX" ...
    QString format;
    // 1 for an image, the page count for a PDF, 0 for a presentation.
    qint64 pages = 0;
    qint64 bytes = 0;

    // What lists show: the URL's last path component without control or
    // format characters (a line feed, a direction override), cut to its
    // first 160 characters.
    QString name() const;

    friend bool operator==(const WendoTaskFile&, const WendoTaskFile&) = default;
};

enum class WendoTaskRecipe {
    imagesPNG,
    imagesJPEG,
    imagesPDF,
    imagesCombinedPDF,
    combinePDFs,
    presentationsPDF,
};

QString rawValue(WendoTaskRecipe recipe);
template <> std::optional<WendoTaskRecipe> fromRawValue<WendoTaskRecipe>(const QString& raw);
template <> const std::vector<WendoTaskRecipe>& allCases<WendoTaskRecipe>();

// What the recipe's card shows.
QString cardTitle(WendoTaskRecipe recipe);
QString cardDetail(WendoTaskRecipe recipe);
// The format every file the recipe's last step writes has.
FileConversionFormat outputFormat(WendoTaskRecipe recipe);

struct WendoTaskStep {
    enum class Operation {
        convertPNG,
        convertJPEG,
        convertPDF,
        combinePDF,
        presentationPDF,
    };
    enum class Input {
        // The plan's files, in the plan's order.
        selectedURLs,
        // What the step before wrote, in the order written.
        priorOutputs,
    };

    // The step's position from 0; shown as id + 1.
    qint64 id = 0;
    Operation operation = Operation::convertPNG;
    Input input = Input::selectedURLs;
    QString title;
    QString detail;

    friend bool operator==(const WendoTaskStep&, const WendoTaskStep&) = default;
};

struct WendoTaskPlan {
    WendoTaskRecipe recipe = WendoTaskRecipe::imagesPNG;
    // The selection in processing order when the plan was made.
    QList<WendoTaskFile> files;
    QList<WendoTaskStep> steps;

    friend bool operator==(const WendoTaskPlan&, const WendoTaskPlan&) = default;
};

struct WendoTaskResult {
    QUrl url;
    // "PNG", "JPEG" or "PDF".
    QString format;

    friend bool operator==(const WendoTaskResult&, const WendoTaskResult&) = default;
};

enum class WendoTaskPhase {
    selection,
    checking,
    review,
    running,
    cancelling,
    finished,
};

template <> const std::vector<WendoTaskPhase>& allCases<WendoTaskPhase>();

enum class WendoTaskError {
    selection,
    unsupported,
    invalidPlan,
    destination,
    changedFile,
    invalidOutput,
};

template <> const std::vector<WendoTaskError>& allCases<WendoTaskError>();
// The one sentence shown for `error`, word for word.
QString message(WendoTaskError error);

// Whoever owns the work gave up: never a failure.
struct WendoTaskCancelled {
    friend bool operator==(WendoTaskCancelled, WendoTaskCancelled) { return true; }
};

// What a workflow step ends with: its value, the workflow's own failure,
// one of the converter's, the workbench's or the presentation exporter's
// (its own or a failure of the system beneath it, passed on unchanged), or
// the cancellation.
template <typename T>
using WendoTaskOutcome = std::variant<T, WendoTaskError, FileConversionError, PDFWorkbenchError, PresentationPDFError,
                                      PresentationOtherFailure, WendoTaskCancelled>;

// The failure or cancellation `outcome` ended with, as an outcome of another
// value; nothing when it holds its value.
template <typename To, typename From>
std::optional<WendoTaskOutcome<To>> stopOf(const WendoTaskOutcome<From>& outcome)
{
    if (std::holds_alternative<From>(outcome))
        return std::nullopt;
    return std::visit(
        [](const auto& stop) -> WendoTaskOutcome<To> {
            if constexpr (std::is_same_v<std::decay_t<decltype(stop)>, From>)
                return WendoTaskCancelled{};
            else
                return stop;
        },
        outcome);
}

// The converter's and the workbench's outcomes in the workflow's terms.
template <typename T>
WendoTaskOutcome<T> workflowOutcome(FileConversionOutcome<T> outcome)
{
    if (auto* error = std::get_if<FileConversionError>(&outcome))
        return *error;
    if (std::holds_alternative<FileConversionCancelled>(outcome))
        return WendoTaskCancelled{};
    return std::get<T>(std::move(outcome));
}
template <typename T>
WendoTaskOutcome<T> workflowOutcome(PDFWorkbenchOutcome<T> outcome)
{
    if (auto* error = std::get_if<PDFWorkbenchError>(&outcome))
        return *error;
    if (std::holds_alternative<PDFWorkbenchCancelled>(outcome))
        return WendoTaskCancelled{};
    return std::get<T>(std::move(outcome));
}

// The sentence of the failure `outcome` ended with, as the window shows it
// (`capabilities` lists the sources a converter refusal names); empty for a
// value or the cancellation.
template <typename T>
QString failureMessage(const WendoTaskOutcome<T>& outcome, const QList<FileConversionCapability>& capabilities)
{
    if (auto* error = std::get_if<WendoTaskError>(&outcome))
        return message(*error);
    if (auto* error = std::get_if<FileConversionError>(&outcome))
        return message(*error, capabilities);
    if (auto* error = std::get_if<PDFWorkbenchError>(&outcome))
        return message(*error);
    if (auto* error = std::get_if<PresentationPDFError>(&outcome))
        return PresentationPDFErrors::message(*error);
    if (auto* failure = std::get_if<PresentationOtherFailure>(&outcome))
        return PresentationPDFErrors::message(PresentationFailure(*failure));
    return {};
}

} // namespace pierlane
