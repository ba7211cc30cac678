/*
 * Shows one of four states for a link clip and replaces its whole content whenever something that
 * decides the state changes. Three service signals and setItem() lead to rebuild(), which gets the
 * state from stateFor() and lays out the matching text or button in a fresh content widget. The
 * buttons only call the service and change nothing here themselves; the block redraws when the
 * service's signals come back.
 */
#include "clipboard/views/ClipboardManagerPreviewControls.h"

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardManagerURLPolicy.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// rebuild() uses these two texts as the tooltip of the load button and, in the full layout, also
// as the line under it. The compact layout drops only the line.
const QString readyHelp = QStringLiteral("Contacts this website and its image host.");
const QString pausedHelp = QStringLiteral("Resume history to load a preview.");

QLabel* secondaryText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DeskToolStyle::secondary());
    label->setPalette(palette);
    return label;
}

// A text button in the accent colour on the kit's faint hover surface,
// where the desktop style would draw a light panel under it.
CompanionButton* borderlessButton(const QString& title, const QFont& font, QWidget* parent)
{
    auto* button = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::accent(), 6, std::nullopt}, parent);
    button->setText(title);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, DeskToolStyle::accent());
    button->setPalette(palette);
    // Fixed in both directions, the button stays at its size hint however much room the layout
    // has.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

QVBoxLayout* ClipboardManagerPreviewControls::outer() const
{
    return m_layout;
}

ClipboardManagerPreviewControls::ClipboardManagerPreviewControls(const ClipboardManagerItem& item,
                                                                 ClipboardManagerService& service, bool compact,
                                                                 QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_service(service)
    , m_compact(compact)
{
    // The layout has to exist before the rebuild() that ends the constructor, which adds the
    // content to it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_service, &ClipboardManagerService::previewsEnabledChanged, this,
            &ClipboardManagerPreviewControls::rebuild);
    connect(&m_service, &ClipboardManagerService::fetchingIDChanged, this, &ClipboardManagerPreviewControls::rebuild);
    connect(&m_service, &ClipboardManagerService::pausedChanged, this, &ClipboardManagerPreviewControls::rebuild);
    rebuild();
}

// An equal clip leaves the content alone, so a button under the pointer is not replaced without
// need.
void ClipboardManagerPreviewControls::setItem(const ClipboardManagerItem& item)
{
    if (item == m_item)
        return;
    m_item = item;
    rebuild();
}

// The first test that holds wins. A link without a public address reports noPublicAddress even
// while previews are off, and a fetch for another clip leaves this one ready. Pausing is no state
// of its own: rebuild() merely disables the load button, and a fetch already running keeps its
// cancel button.
ClipboardManagerPreviewControls::State ClipboardManagerPreviewControls::stateFor(
    const ClipboardManagerItem& item, const ClipboardManagerService& service)
{
    if (!item.originalURL || !ClipboardManagerURLPolicy::publicHTTPS(*item.originalURL))
        return State::noPublicAddress;
    if (!service.previewsEnabled())
        return State::previewsOff;
    if (service.fetchingID() == item.id)
        return State::fetching;
    return State::ready;
}

// Hiding the old content takes it out of the layout's reckoning at once, although it is deleted
// later. m_content then points at the replacement, so a second call before the deletion disposes
// of the right widget.
void ClipboardManagerPreviewControls::rebuild()
{
    // The old content may hold the button whose press led here: it goes
    // once the press is over.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    outer()->addWidget(m_content);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_compact ? 0 : 8);
    // The texts take the block's full width, so that they wrap within it
    // instead of being cut; the button keeps its own size at the leading edge.
    QWidget* const host = m_content;
    // The state is worked out once per rebuild and stored, so state() always describes the content
    // now on show, even if the service has since moved on without a signal.
    m_state = stateFor(m_item, m_service);
    const QFont font = NativeTypography::systemFont(m_compact ? 10 : 11);
    switch (m_state) {
    case State::noPublicAddress:
        layout->addWidget(secondaryText(
            m_compact ? QStringLiteral("No web preview") : QStringLiteral("This link is saved without a web preview."),
            font, host));
        break;
    case State::previewsOff: {
        QLabel* text = secondaryText(
            m_compact ? QStringLiteral("Previews off")
                      : QStringLiteral("Allow page previews in Clipboard options, then load a preview here."),
            font, host);
        text->setToolTip(QStringLiteral("Allow page previews in Clipboard options to load an image for this link."));
        layout->addWidget(text);
        break;
    }
    case State::fetching: {
        auto* row = new QWidget(host);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        if (!m_compact)
            rowLayout->addWidget(secondaryText(QStringLiteral("Loading page preview…"), font, row), 0,
                                 Qt::AlignVCenter);
        // With no text beside it, the compact button has to say itself what it cancels.
        CompanionButton* cancel =
            borderlessButton(m_compact ? QStringLiteral("Cancel preview") : QStringLiteral("Cancel"), font, row);
        cancel->setAccessibleName(QStringLiteral("Cancel loading page preview"));
        connect(cancel, &QAbstractButton::clicked, this, [this] { m_service.cancelPreview(); });
        rowLayout->addWidget(cancel, 0, Qt::AlignVCenter);
        rowLayout->addStretch();
        layout->addWidget(row);
        break;
    }
    case State::ready: {
        // While history is paused the button stays visible but disabled, and the tooltip gives the
        // reason.
        const bool paused = m_service.paused();
        CompanionButton* load = borderlessButton(
            m_item.thumbnailPNG ? QStringLiteral("Refresh preview") : QStringLiteral("Load preview"), font, host);
        load->setObjectName(QStringLiteral("clipboard.loadPreview"));
        load->setEnabled(!paused);
        load->setToolTip(paused ? pausedHelp : readyHelp);
        // The id is copied because select() may set off signals that reach setItem() or rebuild()
        // before requestPreview() runs. Both calls then still name the clip whose button was
        // pressed.
        const QUuid id = m_item.id;
        connect(load, &QAbstractButton::clicked, this, [this, id] {
            // The service fetches for the selected clip only; selecting this
            // one also stops another clip's fetch.
            m_service.select(id);
            m_service.requestPreview(id);
        });
        layout->addWidget(load, 0, Qt::AlignLeft);
        if (!m_compact)
            layout->addWidget(secondaryText(paused ? pausedHelp : readyHelp, font, host));
        break;
    }
    }
}

} // namespace pierlane
