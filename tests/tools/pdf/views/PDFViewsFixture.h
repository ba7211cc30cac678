/*
 * Lets tests drive a workbench model without real file dialogs: a panel request is only recorded,
 * and the test later answers it through the stored callback. A test writes a file with pdf(),
 * loads it with imported(), which returns once the model is idle, and then picks pages by
 * position. The drawing for a file is registered with the renderer under the same bytes that go to
 * disk, before the model can read them.
 */
#pragma once

// A workbench model over the in-memory PDF engine and renderer, with real
// files in a private temporary folder, and file panels that tests answer.

#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchPanels.h"

#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pierlane::pdfviewstest {

// Entries are appended in the order the panels were asked for and are not removed by this class,
// so a handle's index keeps pointing at its own panel.
class AnsweredPanels : public PDFWorkbenchPanels {
public:
    struct Shown {
        bool save = false;
        QWidget* window = nullptr;
        Request request;
        Chosen chosen;
        bool cancelled = false;
    };
    std::unique_ptr<PDFWorkbenchPanel> openPDFs(QWidget* window, const Request& request, Chosen chosen) override
    {
        return show(false, window, request, std::move(chosen));
    }
    std::unique_ptr<PDFWorkbenchPanel> savePDF(QWidget* window, const Request& request, Chosen chosen) override
    {
        return show(true, window, request, std::move(chosen));
    }
    // Answers the last panel shown, as its dialog would.
    void answer(std::optional<QList<QUrl>> urls)
    {
        ASSERT_FALSE(shown.empty());
        // Passing no list is the answer of a dismissed dialog; unlike cancel() it leaves the
        // cancelled flag unset.
        shown.back().chosen(std::move(urls));
    }
    std::vector<Shown> shown;

private:
    // Holds an index instead of a pointer, because a later panel can make the vector move its
    // entries.
    class Handle : public PDFWorkbenchPanel {
    public:
        Handle(AnsweredPanels& owner, size_t index)
            : m_owner(owner)
            , m_index(index)
        {
        }
        void cancel() override
        {
            Shown& panel = m_owner.shown[m_index];
            // The flag is set before the callback runs, so code called from there already sees the
            // panel as cancelled.
            panel.cancelled = true;
            panel.chosen(std::nullopt);
        }

    private:
        AnsweredPanels& m_owner;
        size_t m_index;
    };
    std::unique_ptr<PDFWorkbenchPanel> show(bool save, QWidget* window, const Request& request, Chosen chosen)
    {
        shown.push_back({save, window, request, std::move(chosen), false});
        return std::make_unique<Handle>(*this, shown.size() - 1);
    }
};

class PDFViewsFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file of `count` US Letter pages; `drawn` false: the renderer cannot
    // draw it (its previews are unavailable).
    QUrl pdf(const QString& name, int count, bool drawn = true)
    {
        const MemoryPdfFile file = MemoryPdfDocumentEngine::letterPages(name.left(1), count);
        const QByteArray bytes = MemoryPdfDocumentEngine::encode(file);
        if (drawn) {
            MemoryPdfPageRenderer::Document drawing;
            for (int i = 0; i < count; ++i)
                drawing.pages.append({QSizeF(612, 792), 0, QColor(200, 30, 30)});
            renderer.addDocument(bytes, drawing);
        }
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path(name));
    }
    void imported(const QList<QUrl>& urls)
    {
        model.importFiles(urls);
        settle();
    }
    // Import work goes on after the call that starts it, so tests wait here before looking at the
    // model. Running out of time is reported without ending the test.
    void settle()
    {
        EXPECT_TRUE(testsupport::waitUntil([&] { return !model.isBusy(); }));
    }
    // Replaces the selection by editing a copy of the assembly and handing it back. Positions are
    // turned into page ids and must lie within the current pages.
    void select(const QList<int>& indices)
    {
        PDFWorkbenchAssembly assembly = model.assembly();
        assembly.selection.clear();
        for (int index : indices)
            assembly.selection.insert(assembly.pages[index].id);
        model.setAssembly(assembly);
    }

    QTemporaryDir m_dir;
    MemoryPdfDocumentEngine engine;
    MemoryPdfPageRenderer renderer;
    // Must stay declared after the engine and renderer it is built from.
    PDFWorkbenchModel model{engine, renderer};
    MemorySystemAppearance appearance;
    AnsweredPanels panels;
};

} // namespace pierlane::pdfviewstest
