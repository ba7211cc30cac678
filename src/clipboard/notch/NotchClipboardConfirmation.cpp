/*
 * Builds the inline question panel: a title, a wrapping message, then Cancel and the confirm
 * button in one row, with the wording chosen by the request. Each instance serves one request and
 * carries out nothing itself. A click runs the matching callback from the constructor, and it is
 * up to the callback's owner to act and to take the panel away.
 */
#include "clipboard/notch/NotchClipboardConfirmation.h"

#include "clipboard/views/ClipboardManagerOptions.h"
#include "notch/tabs/NotchStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Makes a label that shows its value literally, since the plain text format keeps Qt from reading
// markup in it. The colour goes through the label's own palette, so the parent's palette does not
// decide it.
QLabel* text(const QString& value, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

NotchClipboardConfirmation::Texts NotchClipboardConfirmation::texts(ClipboardManagerConfirmation request)
{
    // The window's alert says the same, but for the previews message, which
    // is shorter here.
    const ClipboardManagerOptions::AlertTexts alert = ClipboardManagerOptions::alertTexts(request);
    if (request == ClipboardManagerConfirmation::previews)
        return {alert.title,
                QStringLiteral("Loading a preview contacts the link’s public website and image host. "
                               "Images are saved on this computer."),
                alert.accept};
    return {alert.title, alert.message, alert.accept};
}

NotchClipboardConfirmation::NotchClipboardConfirmation(ClipboardManagerConfirmation request,
                                                       std::function<void()> confirm, std::function<void()> cancel,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_request(request)
{
    setObjectName(identifier);
    setAttribute(Qt::WA_TranslucentBackground);
    const Texts shown = texts(request);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    m_title = text(shown.title, NativeTypography::systemFont(13, QFont::Medium), Qt::white, this);
    stack->addWidget(m_title);
    m_message = text(shown.message, NativeTypography::systemFont(11), NotchStyle::secondary(), this);
    // Wrapped at the panel's width and never cut: the buttons move down.
    m_message->setWordWrap(true);
    // With Minimum as the vertical policy the layout may not squeeze the message below its size
    // hint, so the wrapped lines keep their height.
    m_message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    stack->addWidget(m_message);
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_confirm = new QPushButton(shown.confirm, this);
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->setFont(NativeTypography::systemFont(11));
        // No default button: Return must not confirm.
        button->setAutoDefault(false);
        button->setDefault(false);
        // A click must not take the keyboard away from the tab, which is where Escape is handled
        // while the question is open.
        button->setFocusPolicy(Qt::NoFocus);
    }
    // Bordered, and the confirm button filled with the accent colour.
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.12);"
                                           " border: 1px solid rgba(255,255,255,0.22); border-radius: 5px;"
                                           " padding: 2px 10px; }"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1;"
                                            " border: none; border-radius: 5px; padding: 3px 10px; }")
                                 .arg(DeskToolStyle::accent().name()));
    m_confirm->setAccessibleName(shown.confirm);
    // Each button owns its callback by move. Calling an empty std::function would throw, hence the
    // test; a panel given no callback simply does nothing on a click.
    connect(m_cancel, &QPushButton::clicked, this, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    connect(m_confirm, &QPushButton::clicked, this, [confirm = std::move(confirm)] {
        if (confirm)
            confirm();
    });
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    row->addStretch(1);
    stack->addLayout(row);
    // Spare height gathers below the buttons instead of spreading between the message and the row.
    stack->addStretch(1);
}

} // namespace pierlane
