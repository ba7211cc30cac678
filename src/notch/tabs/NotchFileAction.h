#pragma once

// The one-step actions a shelf file offers in the notch's Files tab: a copy
// in another image format or as PDF, a presentation's PDF export or Word
// outline, text recognition of an image, the arrangement of a PDF's pages.
// Which actions a file has follows from its name's extension and what this
// computer's codecs read and write; performing one hands the file to the
// tool that does the work once that tool is free, or answers the one
// sentence to show instead. Main thread only.

#include "dock/model/NotchFileActionTools.h"
#include "tools/conversion/FileConversionValues.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

class FileConversionModel;
class NotchDocumentExport;

// What an action works with: the store's gate, the utility services'
// converter and outline export, the desk tools and the store's shelf.
struct NotchFileActionContext {
    // The store's gate for notch actions.
    bool canUseCompanion = false;
    FileConversionModel* conversion = nullptr;
    NotchDocumentExport* documentExport = nullptr;
    NotchFileActionTools* tools = nullptr;
    // Adds written documents to the shelf; it holds the store weakly.
    std::function<void(const QList<QUrl>&)> retainSharedFiles;
};

class NotchFileAction {
public:
    enum class Kind { image, presentationPDF, wordOutline, extractText, organizePDF };

    static NotchFileAction image(FileConversionFormat format) { return {Kind::image, format}; }
    static NotchFileAction presentationPDF() { return {Kind::presentationPDF}; }
    static NotchFileAction wordOutline() { return {Kind::wordOutline}; }
    static NotchFileAction extractText() { return {Kind::extractText}; }
    static NotchFileAction organizePDF() { return {Kind::organizePDF}; }

    Kind kind() const { return m_kind; }
    // The target of an image action; png for the others.
    FileConversionFormat format() const { return m_format; }

    // "image-png", "slides-pdf", "slides-word", "text", "pages".
    QString id() const;
    // The label in menus: "Convert to JPEG 2000…", "Export text to Word…".
    QString title() const;

    // The actions of the file at `url` in display order, from its name
    // alone (the file is not opened); `capabilities` is what this computer
    // reads and writes, in format order.
    static QList<NotchFileAction> available(const QUrl& url, const QList<FileConversionCapability>& capabilities);

    // Hands `url` to this action's tool: nothing when it was handed over,
    // else the sentence to show. Returns at once.
    std::optional<QString> perform(const QUrl& url, const NotchFileActionContext& context) const;

    friend bool operator==(const NotchFileAction& a, const NotchFileAction& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::image || a.m_format == b.m_format);
    }
    friend size_t qHash(const NotchFileAction& action, size_t seed = 0)
    {
        return qHashMulti(seed, int(action.m_kind), action.m_kind == Kind::image ? int(action.m_format) : -1);
    }

private:
    NotchFileAction(Kind kind, FileConversionFormat format = FileConversionFormat::png)
        : m_kind(kind)
        , m_format(format)
    {
    }

    Kind m_kind;
    FileConversionFormat m_format;
};

} // namespace pierlane
