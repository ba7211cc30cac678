/*
 * Shows one line of status drawn from two sources, the document export and the file converter.
 * Signals from either lead to sync, which reads both afresh and sets text, Cancel button and
 * visibility together, so the order of signals doesn't matter. Either source may be absent or
 * destroyed earlier, since both are held in pointers that turn null.
 */
#include "notch/tabs/views/NotchShelfOperationStatus.h"

#include "notch/tabs/NotchDocumentExport.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "tools/conversion/FileConversionModel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pierlane {

NotchShelfOperationStatus::NotchShelfOperationStatus(FileConversionModel* conversion, NotchDocumentExport* exporter,
                                                     SystemAppearance* appearance, QWidget* parent)
    : QWidget(parent)
    , m_conversion(conversion)
    , m_export(exporter)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_text = new QLabel(this);
    QFont font = m_text->font();
    font.setPixelSize(9);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, NotchStyle::secondary());
    m_text->setPalette(palette);
    row->addWidget(m_text);
    row->addStretch(1);
    m_cancel = NotchPressButton::make(appearance, QStringLiteral("Cancel"), QString(), this);
    m_cancel->setFont(font);
    row->addWidget(m_cancel);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_export)
            m_export->cancel();
    });
    if (m_conversion) {
        // The braces need one common type, so a signal added here must have the same signature as
        // the others.
        for (auto signal : {&FileConversionModel::busyChanged, &FileConversionModel::messageChanged,
                            &FileConversionModel::outputChanged, &FileConversionModel::errorChanged})
            connect(m_conversion, signal, this, &NotchShelfOperationStatus::sync);
    }
    if (m_export)
        connect(m_export, &NotchDocumentExport::changed, this, &NotchShelfOperationStatus::sync);
    // Sets the first state, as a source may already be busy before its next signal.
    sync();
}

QString NotchShelfOperationStatus::text() const
{
    // isHidden reports this line's own state, so the text is still returned while a parent tab is
    // not on screen.
    return isHidden() ? QString() : m_text->text();
}

void NotchShelfOperationStatus::sync()
{
    std::optional<QString> shown;
    bool cancellable = false;
    // An export message wins even over a running conversion. Cancel shows only while that export
    // is busy, so a finished export leaves its sentence without the button.
    if (m_export && m_export->message()) {
        shown = *m_export->message();
        cancellable = m_export->busy();
        m_text->setToolTip(QString());
    } else if (m_conversion && (m_conversion->isBusy() || m_conversion->output() || m_conversion->error())) {
        // An error takes precedence over the status message.
        shown = m_conversion->error().value_or(m_conversion->message());
        m_text->setToolTip(*shown);
    }
    m_text->setText(shown.value_or(QString()));
    m_cancel->setVisible(cancellable);
    setVisible(shown.has_value());
}

} // namespace pierlane
