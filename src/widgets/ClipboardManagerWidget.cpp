/*
 * Shows the newest clip on a tool button whose label is built from child widgets, and offers
 * recent clips and history commands in its popup menu. Service signals run refresh, which sets the
 * texts and, when the newest thumbnail's bytes differ, starts a decode whose answer arrives in
 * setPicture. The menu is built anew from the service each time it is about to show. Menu and
 * clear confirmation share a hold count, through which the host is told when to keep the dock and
 * when to let it go.
 */
#include "widgets/ClipboardManagerWidget.h"

#include "clipboard/ClipboardManagerConfirmation.h"
#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

namespace pierlane {

namespace {

// The newest clip's picture, filling its rounded square.
class Picture : public QWidget {
public:
    explicit Picture(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setImage(const std::optional<QImage>& image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing is painted without a usable image; this also keeps the divisions below away from
        // a zero width or height.
        if (!m_image || m_image->isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, ClipboardManagerWidget::pictureRadius, ClipboardManagerWidget::pictureRadius);
        painter.setClipPath(clip);
        // Fill: the shorter side meets the square, the longer one is cut.
        const QSizeF source = m_image->size();
        // The larger ratio wins. In a square of 40, an image of 200 by 100 gives 0.2 and 0.4; at
        // 0.4 it is drawn 80 by 40 and loses 20 at each side to the clip.
        const double scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                            drawn.width(), drawn.height());
        painter.drawImage(target, *m_image);
    }

private:
    std::optional<QImage> m_image;
};

QLabel* textLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Clip text is shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside the button a label would write in the button's text colour;
    // the face gives it its own.
    label->setForegroundRole(QPalette::WindowText);
    // The frame's width alone limits the face: a long title is cut, never
    // widens it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

QString ClipboardManagerWidget::subtitle(bool enabled, bool paused, qsizetype count)
{
    // Disabled outranks paused, and the count is then left out. Otherwise 12 clips read "12
    // saved", or "Paused · 12 saved" while paused.
    if (!enabled)
        return QStringLiteral("Enable local history");
    const QString saved = QString::number(count) + QStringLiteral(" saved");
    if (paused)
        return QStringLiteral("Paused · ") + saved;
    return saved;
}

QString ClipboardManagerWidget::kindMark(ClipboardManagerKind kind)
{
    switch (kind) {
    case ClipboardManagerKind::text:
        return QStringLiteral("Aa");
    case ClipboardManagerKind::image:
        return QStringLiteral("[+]");
    case ClipboardManagerKind::link:
        return QStringLiteral("<>");
    case ClipboardManagerKind::file:
        return QStringLiteral("[F]");
    }
    // Reached only by a value outside the listed kinds. Without a default case, a compiler can
    // warn when a new kind is added and not handled above.
    return {};
}

QString ClipboardManagerWidget::menuLabel(const ClipboardManagerItem& item)
{
    return ClipboardManagerCard::menuTitle(kindMark(item.kind) + QLatin1Char(' ') + item.title());
}

ClipboardManagerWidget::ClipboardManagerWidget(ClipboardManagerService& service, WidgetMetrics metrics,
                                               ClipboardManagerThumbnailDecoder* decoder,
                                               std::function<void()> openHistory, std::function<void(bool)> hold,
                                               QWidget* parent)
    : QToolButton(parent)
    , m_service(service)
    , m_metrics(metrics)
    , m_decoder(decoder)
    , m_openHistory(std::move(openHistory))
    , m_hold(std::move(hold))
{
    // Without a shared decoder the widget makes and owns one. m_decoder is a plain pointer in both
    // cases, so a decoder handed in must outlive its use here.
    if (!m_decoder) {
        m_ownDecoder = std::make_unique<ClipboardManagerThumbnailDecoder>();
        m_decoder = m_ownDecoder.get();
    }
    setObjectName(QStringLiteral("ClipboardManagerWidget"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // A plain click opens the menu; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    // A borderless menu button: the face is the label, no arrow.
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                 " QToolButton::menu-indicator { image: none; width: 0; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(spacing));
    auto* pictureBox = new QWidget(this);
    // The children that cover the button let the mouse through, so a click on picture, symbol or
    // text reaches the button and opens the menu.
    pictureBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictureBox->setFixedSize(int(pictureSide), int(pictureSide));
    // Picture and symbol lie on top of each other in one fixed box, and setPicture shows one or
    // the other. The text beside them therefore doesn't move when a thumbnail arrives.
    auto* picture = new Picture(pictureBox);
    picture->setGeometry(0, 0, int(pictureSide), int(pictureSide));
    m_pictureView = picture;
    m_symbol = new NativeSymbol(QStringLiteral("doc.on.clipboard"), symbolSize, QFont::Normal, pictureBox);
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int inset = int((pictureSide - symbolSize) / 2);
    m_symbol->setGeometry(inset, inset, int(symbolSize), int(symbolSize));
    QPalette symbolPalette = m_symbol->palette();
    // The symbol's blue is set once here; setEnvironment recolours only the two text lines.
    symbolPalette.setColor(m_symbol->foregroundRole(), WidgetStyle::blue());
    m_symbol->setPalette(symbolPalette);
    row->addWidget(pictureBox, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout();
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(int(lineSpacing));
    // This stretch and the one after the subtitle keep the two lines centred in height, whether
    // the subtitle wraps or not.
    lines->addStretch();
    m_title = textLine(this);
    m_title->setObjectName(QStringLiteral("ClipboardManagerWidget.Title"));
    m_title->setFont(NativeTypography::systemFont(11, QFont::Medium));
    m_title->setWordWrap(false);
    lines->addWidget(m_title);
    m_subtitle = textLine(this);
    m_subtitle->setObjectName(QStringLiteral("ClipboardManagerWidget.Subtitle"));
    m_subtitle->setFont(NativeTypography::caption());
    m_subtitle->setWordWrap(true);
    lines->addWidget(m_subtitle);
    lines->addStretch();
    row->addLayout(lines, 1);

    m_menu = new QMenu(this);
    setMenu(m_menu);
    // The content is rebuilt before the menu is seen, so service changes while it is closed need
    // no handling. The hold taken here is given back in aboutToHide.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        rebuildMenu();
        setHeld(true);
    });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { setHeld(false); });

    // The question is a replaceable function, so requestClear depends only on its yes or no.
    m_ask = [](QWidget* parent) {
        const ClipboardManagerOptions::AlertTexts texts =
            ClipboardManagerOptions::alertTexts(ClipboardManagerConfirmation::clear);
        QMessageBox alert(QMessageBox::Warning, texts.title, texts.message, QMessageBox::NoButton, parent);
        alert.addButton(texts.cancel, QMessageBox::RejectRole);
        QPushButton* accept = alert.addButton(texts.accept, QMessageBox::DestructiveRole);
        alert.exec();
        // Only the accept button counts as a yes; cancelling or closing the alert another way
        // gives false.
        return alert.clickedButton() == accept;
    };

    connect(&m_service, &ClipboardManagerService::itemsChanged, this, &ClipboardManagerWidget::refresh);
    connect(&m_service, &ClipboardManagerService::enabledChanged, this, &ClipboardManagerWidget::refresh);
    connect(&m_service, &ClipboardManagerService::pausedChanged, this, &ClipboardManagerWidget::refresh);
    // Both calls write to the labels, so they come after the labels have been created.
    setEnvironment(m_environment);
    refresh();
}

ClipboardManagerWidget::~ClipboardManagerWidget()
{
    // Tells a decode still under way that its result is no longer wanted.
    if (m_pending)
        m_pending->store(true);
    // If the widget goes while its menu or alert holds the dock, the host must still hear the
    // release, or it would stay held.
    if (m_held && m_hold)
        m_hold(false);
}

void ClipboardManagerWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    const bool dark = environment.darkAppearance;
    QPalette titlePalette = m_title->palette();
    // WindowText is the role that textLine gave the labels, so this is the palette entry they draw
    // with.
    titlePalette.setColor(QPalette::WindowText, WidgetStyle::primary(dark));
    m_title->setPalette(titlePalette);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, WidgetStyle::secondary(dark));
    m_subtitle->setPalette(subtitlePalette);
}

QString ClipboardManagerWidget::titleText() const
{
    return m_title->text();
}

QString ClipboardManagerWidget::subtitleText() const
{
    return m_subtitle->text();
}

void ClipboardManagerWidget::refresh()
{
    const QList<ClipboardManagerItem> items = m_service.items();
    m_title->setText(items.isEmpty() ? QStringLiteral("Clipboard") : items.first().title());
    m_subtitle->setText(subtitle(m_service.enabled(), m_service.paused(), items.size()));
    // A button is read by its label: what the face shows, nothing added.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_subtitle->text());
    const QByteArray data = items.isEmpty() ? QByteArray() : items.first().thumbnailPNG.value_or(QByteArray());
    // Compares bytes, so pausing or a change further down the list starts no new decode. The
    // second test clears a picture that remains when there are no bytes. On a first refresh
    // without a thumbnail nothing is loaded: the symbol is visible from the start and the empty
    // picture paints nothing.
    if (data != m_pictureData || (data.isEmpty() && m_picture)) {
        m_pictureData = data;
        loadPicture();
    }
}

void ClipboardManagerWidget::loadPicture()
{
    // The earlier request is cancelled first, even when there is nothing new to load, so its
    // answer can't bring back an old picture.
    if (m_pending)
        m_pending->store(true);
    m_pending.reset();
    if (m_pictureData.isEmpty()) {
        setPicture(std::nullopt);
        return;
    }
    // Twice the square's side keeps the picture sharp on a doubled screen;
    // the decoder never enlarges.
    const int pixels = int(pictureSide) * 2;
    // The flag does two jobs: its value tells the decoder to stop, and its address identifies the
    // request. It is stored before the call so that even an immediate answer would match. Until
    // the answer comes, the previous picture stays visible.
    m_pending = std::make_shared<std::atomic<bool>>(false);
    const ClipboardManagerThumbnailDecoder::Cancellation request = m_pending;
    m_decoder->image(m_pictureData, pixels, request, this, [this, request](std::optional<QImage> image) {
        // Cancelling may come too late for an answer already on its way. If clip B replaced clip
        // A, A's answer carries the older pointer and is dropped here.
        if (request != m_pending)
            return;
        m_pending.reset();
        // A failed decode arrives as an absent image and shows the symbol. The bytes stay
        // remembered, so the same thumbnail is not tried again on each refresh.
        setPicture(std::move(image));
    });
}

void ClipboardManagerWidget::setPicture(std::optional<QImage> picture)
{
    m_picture = std::move(picture);
    // The view is kept as a plain QWidget because Picture is local to this source; it is the
    // object created in the constructor, so the cast holds.
    static_cast<Picture*>(m_pictureView)->setImage(m_picture);
    m_pictureView->setVisible(m_picture.has_value());
    m_symbol->setVisible(!m_picture.has_value());
    emit pictureChanged();
}

QMenu* ClipboardManagerWidget::faceMenu()
{
    // Gives callers the current entries without popping the menu up, and so without taking a hold.
    rebuildMenu();
    return m_menu;
}

void ClipboardManagerWidget::rebuildMenu()
{
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // rebuilds don't pile up handlers.
    m_menu->clear();
    QAction* open = m_menu->addAction(QStringLiteral("Open clipboard…"));
    connect(open, &QAction::triggered, this, [this] {
        if (m_openHistory)
            m_openHistory();
    });
    // While history is off, opening the clipboard is the only entry.
    if (!m_service.enabled())
        return;
    m_menu->addSeparator();
    const QList<ClipboardManagerItem> items = m_service.items();
    if (items.isEmpty()) {
        QAction* note = m_menu->addAction(QStringLiteral("Your next copy will appear here"));
        note->setEnabled(false);
    }
    // Stops at the shorter of the list and menuClips, in the list's order, which starts with the
    // newest.
    for (qsizetype index = 0; index < std::min<qsizetype>(items.size(), menuClips); ++index) {
        const ClipboardManagerItem& item = items.at(index);
        QAction* copy = m_menu->addAction(menuLabel(item));
        // The id is captured by value: the item belongs to a local list that is gone when the
        // action fires, and an index could by then mean another clip.
        connect(copy, &QAction::triggered, this, [this, id = item.id] { m_service.copy(id); });
    }
    m_menu->addSeparator();
    const bool paused = m_service.paused();
    QAction* pause = m_menu->addAction(paused ? QStringLiteral("Resume history") : QStringLiteral("Pause history"));
    connect(pause, &QAction::triggered, this,
            [this, paused] { m_service.setPaused(!paused, m_service.pasteboardBaseline()); });
    QAction* clear = m_menu->addAction(QStringLiteral("Clear history…"));
    clear->setProperty("destructive", true);
    clear->setEnabled(!items.isEmpty());
    connect(clear, &QAction::triggered, this, &ClipboardManagerWidget::requestClear);
}

void ClipboardManagerWidget::requestClear()
{
    m_confirmingClear = true;
    // Held before asking, because the default alert runs its own event loop and the menu's release
    // may be handled around it. The count keeps the dock held until the answer is in.
    setHeld(true);
    // Without a question function the answer is no, so history is never cleared unasked.
    const bool accepted = m_ask && m_ask(window());
    m_confirmingClear = false;
    setHeld(false);
    if (accepted)
        perform(ClipboardManagerConfirmation::clear, m_service);
}

void ClipboardManagerWidget::setHeld(bool held)
{
    // The menu and the alert may overlap: the dock is let go after the last.
    m_holds = std::max(0, m_holds + (held ? 1 : -1));
    const bool now = m_holds > 0;
    if (now == m_held)
        return;
    // Stored before the callback runs, so a call back into this method compares against the new
    // state.
    m_held = now;
    if (m_hold)
        m_hold(now);
}

} // namespace pierlane
