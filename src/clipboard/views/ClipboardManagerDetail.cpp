#include "clipboard/views/ClipboardManagerDetail.h"

#include "clipboard/ClipboardManagerDateText.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardManagerPreviewControls.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/views/ClipboardScrollBar.h"
#include "clipboard/views/ClipboardTextLabel.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace pierlane {

namespace {

const QString copiedStatus = QStringLiteral("Copied");
const QKeySequence copyShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);

QColor kindColour(ClipboardManagerKind kind)
{
    switch (kind) {
    case ClipboardManagerKind::image:
        return QColor(48, 176, 199); // the standard teal
    case ClipboardManagerKind::link:
        return QColor(10, 132, 255); // the standard blue
    case ClipboardManagerKind::text:
    case ClipboardManagerKind::file:
        break;
    }
    return DeskToolStyle::secondary();
}

// The picture's band: the thumbnail letter-boxed on a faint rounded fill.
class PictureBand : public QWidget {
public:
    PictureBand(const QByteArray& data, ClipboardManagerThumbnailDecoder& decoder, QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(152);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        thumbnail = new ClipboardManagerThumbnail(data, 520, ClipboardManagerThumbnail::ContentMode::fit, decoder, this);
        layout->addWidget(thumbnail);
    }

    ClipboardManagerThumbnail* thumbnail = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        QColor fill = DeskToolStyle::primary();
        fill.setAlphaF(0.035);
        painter.fillPath(path, fill);
    }
};

} // namespace

QString ClipboardManagerDetail::kindLabel(ClipboardManagerKind kind)
{
    return clipboardManagerKindWord(kind).toUpper();
}

QString ClipboardManagerDetail::kindSymbol(ClipboardManagerKind kind)
{
    return clipboardManagerKindSymbol(kind);
}

ClipboardManagerDetail::ClipboardManagerDetail(const ClipboardManagerItem& item, ClipboardManagerService& service,
                                               ClipboardManagerThumbnailDecoder& decoder, std::function<void()> close,
                                               QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_service(service)
    , m_decoder(decoder)
    , m_close(std::move(close))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    m_kindSymbol = new NativeSymbol(QString(), 12, QFont::Normal, this);
    header->addWidget(m_kindSymbol, 0, Qt::AlignVCenter);
    m_kindLabel = clipboardTextLabel(QString(), NativeTypography::systemFont(10, QFont::Medium),
                                     DeskToolStyle::secondary(),
                           false, this);
    m_kindLabel->setWordWrap(false);
    QFont spaced = m_kindLabel->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_kindLabel->setFont(spaced);
    header->addWidget(m_kindLabel, 0, Qt::AlignVCenter);
    header->addStretch();
    m_closeButton = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::primary(), 0, std::nullopt}, this);
    m_closeButton->setSymbol(QStringLiteral("xmark"));
    m_closeButton->setSymbolSize(12);
    m_closeButton->setFixedSize(28, 28);
    m_closeButton->setToolTip(QStringLiteral("Close details"));
    m_closeButton->setAccessibleName(QStringLiteral("Close details"));
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    header->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    darkenClipboardScrollBar(m_scroll->verticalScrollBar());
    layout->addWidget(m_scroll, 1);

    // The pane's main action, in the kit's prominent style across the pane.
    m_copy = new DeskToolActionButton(QStringLiteral("Copy original"), DeskToolActionStyle{true}, this);
    m_copy->setObjectName(QStringLiteral("clipboard.detail.copy"));
    m_copy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The help names the key as this desktop writes it.
    m_copy->setToolTip(QStringLiteral("Copy saved item (%1)").arg(copyShortcut.toString(QKeySequence::NativeText)));
    connect(m_copy, &QAbstractButton::clicked, this, &ClipboardManagerDetail::copy);
    layout->addWidget(m_copy);
    auto* shortcut = new QShortcut(copyShortcut, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &ClipboardManagerDetail::copy);

    m_remove = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::error(), 8, 26}, this);
    m_remove->setText(QStringLiteral("Remove from history"));
    m_remove->setFont(NativeTypography::systemFont(11));
    QPalette destructive = m_remove->palette();
    destructive.setColor(QPalette::ButtonText, DeskToolStyle::error());
    m_remove->setPalette(destructive);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        // The history view drops the pane once the clip is gone; the pane
        // does not close itself.
        m_service.remove(m_item.id);
    });
    layout->addWidget(m_remove);

    connect(&m_service, &ClipboardManagerService::statusChanged, this, [this] {
        if (m_service.status() != copiedStatus)
            setCopied(false);
    });
    buildColumn();
    setCopied(false);
}

void ClipboardManagerDetail::setItem(const ClipboardManagerItem& item)
{
    if (item == m_item)
        return;
    const bool another = item.id != m_item.id;
    m_item = item;
    if (another)
        setCopied(false);
    buildColumn();
}

void ClipboardManagerDetail::buildColumn()
{
    const ClipboardManagerKind kind = m_item.kind;
    QPalette symbolPalette = m_kindSymbol->palette();
    symbolPalette.setColor(m_kindSymbol->foregroundRole(), kindColour(kind));
    m_kindSymbol->setPalette(symbolPalette);
    m_kindSymbol->setSymbol(kindSymbol(kind));
    m_kindLabel->setText(kindLabel(kind));

    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Every element takes the column's full width (a wrapped text needs it
    // to know its height); the stretch at the end keeps them at the top.
    m_picture = nullptr;
    m_text = m_note = m_host = nullptr;
    m_paths.clear();
    m_preview = nullptr;

    if (m_item.thumbnailPNG) {
        m_picture = new PictureBand(*m_item.thumbnailPNG, m_decoder, m_column);
        column->addWidget(m_picture);
    }
    m_title = clipboardTextLabel(m_item.title(), NativeTypography::systemFont(19, QFont::Medium),
                                 DeskToolStyle::primary(), true,
                       m_column);
    column->addWidget(m_title);
    if (kind == ClipboardManagerKind::file) {
        const QList<QUrl> urls =
            ClipboardManagerPasteboardPolicy::validatedFileURLs(m_item.originalFileURLs.value_or(QStringList()))
                .value_or(QList<QUrl>());
        for (const QUrl& url : urls) {
            QLabel* line = clipboardTextLabel(url.path(), DeskToolStyle::caption(), DeskToolStyle::secondary(), true,
                                              m_column);
            m_paths.append(line);
            column->addWidget(line);
        }
    }
    if (m_item.originalURL) {
        const QUrl url(*m_item.originalURL, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) {
            m_host = clipboardTextLabel(url.host(), NativeTypography::systemFont(11), DeskToolStyle::secondary(),
                                        false, m_column);
            column->addWidget(m_host);
        }
    }
    const std::optional<QString> base = m_item.originalText ? m_item.originalText : m_item.originalURL;
    if (base) {
        auto* block = new QWidget(m_column);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(4);
        // Never more than the limit is laid out, however long the clip.
        const QString shown = clipboardManagerPrefix(*base, textLimit);
        m_text = clipboardTextLabel(shown, NativeTypography::systemFont(13), DeskToolStyle::primary(), true, block);
        blockLayout->addWidget(m_text);
        if (shown.size() < base->size()) {
            m_note = clipboardTextLabel(QStringLiteral("Preview shortened. Copy keeps the complete text."),
                              DeskToolStyle::caption(), DeskToolStyle::secondary(), false, block);
            blockLayout->addWidget(m_note);
        }
        column->addWidget(block);
    }
    m_date = clipboardTextLabel(clipboardManagerCaptureDateText(m_item.added), NativeTypography::systemFont(10),
                      DeskToolStyle::secondary(), false, m_column);
    column->addWidget(m_date);
    if (kind == ClipboardManagerKind::link) {
        auto* divider = new QFrame(m_column);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 26); border: none;"));
        column->addWidget(divider);
        m_preview = new ClipboardManagerPreviewControls(m_item, m_service, false, m_column);
        column->addWidget(m_preview);
    }
    column->addStretch();
    // The old column goes with the scroll area's widget.
    m_scroll->setWidget(m_column);
}

void ClipboardManagerDetail::copy()
{
    setCopied(m_service.copy(m_item.id));
}

void ClipboardManagerDetail::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy original"));
    m_copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 14);
}

void ClipboardManagerDetail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DeskToolStyle::canvas());
    painter.fillRect(QRect(0, 0, 1, height()), DeskToolStyle::separator());
}

} // namespace pierlane
