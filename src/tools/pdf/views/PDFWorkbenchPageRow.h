#pragma once

// One page of the workbench's page list: its place in the output, a small
// preview, its number in its source file, the source's name and, when it is
// turned, its rotation. The row asks the model for its preview while it is
// shown and lets the image go when it is hidden, so a long list holds no
// preview for every page. Selection belongs to the list; the row draws none.

#include "tools/pdf/PDFWorkbenchValues.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace pierlane {

class PDFWorkbenchModel;
class TaskCancellation;

class PDFWorkbenchPageRow : public QWidget {
    Q_OBJECT
public:
    PDFWorkbenchPageRow(PDFWorkbenchModel& model, const PDFWorkbenchPage& page, qint64 position,
                        QWidget* parent = nullptr);
    ~PDFWorkbenchPageRow() override;

    const PDFWorkbenchPage& page() const { return m_page; }
    qint64 position() const { return m_position; }
    // A changed page restarts its preview; the old image stays until the new
    // one arrives.
    void setPage(const PDFWorkbenchPage& page, qint64 position);

    const std::optional<QImage>& image() const { return m_image; }
    bool loading() const { return m_loading; }
    QString positionText() const;
    QString headingText() const;
    // Empty when the page is upright.
    QString rotationText() const;
    // The preview box's tooltip while no image shows (empty while one does).
    QString placeholderTip() const;
    QString accessibleLabel() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Preview;

    void load();
    void stop();
    void refresh();

    PDFWorkbenchModel& m_model;
    PDFWorkbenchPage m_page;
    qint64 m_position = 0;
    std::optional<QImage> m_image;
    bool m_loading = true;
    std::shared_ptr<TaskCancellation> m_request;
    QLabel* m_number = nullptr;
    Preview* m_preview = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_rotation = nullptr;
    QLabel* m_source = nullptr;
};

} // namespace pierlane
