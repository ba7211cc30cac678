#pragma once

// The one-line status under the Files tab: the Word outline export's
// sentence while it has one (with "Cancel" while it runs), otherwise the
// converter's error or status while it works or has a result to report,
// otherwise nothing at all, taking no room. Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace pierlane {

class FileConversionModel;
class NotchDocumentExport;
class NotchPressButton;
class SystemAppearance;

class NotchShelfOperationStatus : public QWidget {
    Q_OBJECT

public:
    // `appearance` (none: every accessibility setting off) styles Cancel.
    NotchShelfOperationStatus(FileConversionModel* conversion, NotchDocumentExport* exporter,
                              SystemAppearance* appearance = nullptr, QWidget* parent = nullptr);

    // The text shown now; empty when the line is hidden.
    QString text() const;
    NotchPressButton* cancelButton() const { return m_cancel; }

private:
    void sync();

    QPointer<FileConversionModel> m_conversion;
    QPointer<NotchDocumentExport> m_export;
    QLabel* m_text = nullptr;
    NotchPressButton* m_cancel = nullptr;
};

} // namespace pierlane
