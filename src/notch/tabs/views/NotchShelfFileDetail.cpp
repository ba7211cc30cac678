/*
 * Builds the whole detail view once, in its constructor: a header with thumbnail, name and file
 * menu, then either a note or a sideways-scrolling row of action buttons. The available actions
 * are worked out from the URL and the capabilities read at that moment, so a later change in
 * either needs a new view. Each click passes its action to the caller's handler; the menu's copy
 * and reveal commands work on the URL directly. Widgets belong to their Qt parents, while the
 * decoder, reveal and appearance pointers are borrowed.
 */
#include "notch/tabs/views/NotchShelfFileDetail.h"

#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchFileThumbnailView.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/FileReveal.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The colour goes into WindowText, the palette role a QLabel draws its text with. Wrapping and
// eliding are left to the caller; the parent owns the label.
QLabel* textLine(const QString& text, int pixels, bool medium, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    if (medium)
        font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The preview on a control-coloured tile with rounded corners.
class DetailThumbnailTile : public QWidget {
public:
    DetailThumbnailTile(const QUrl& url, NotchFileThumbnailDecoder* decoder, bool live, QWidget* parent)
        : QWidget(parent)
    {
        // The fixed size must come first: it resizes the tile at once, so rect() below is already
        // 42 by 38 and the thumbnail fills it.
        setFixedSize(42, 38);
        auto* thumbnail = new NotchFileThumbnailView(url, decoder, live, this);
        thumbnail->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(shape, NotchStyle::control());
    }
};

} // namespace

// Formats whose name isn't plain capitals are spelled out; the rest show their raw value in upper
// case, so a raw "png" would read "PNG". The outer switch has no default, which lets a compiler
// warn when a new kind is left out.
QString NotchShelfFileDetail::shelfTitle(const NotchFileAction& action)
{
    switch (action.kind()) {
    case NotchFileAction::Kind::image:
        switch (action.format()) {
        case FileConversionFormat::jpeg2000:
            return QStringLiteral("JPEG 2000");
        case FileConversionFormat::webp:
            return QStringLiteral("WebP");
        default:
            return rawValue(action.format()).toUpper();
        }
    case NotchFileAction::Kind::presentationPDF:
        return QStringLiteral("PDF");
    case NotchFileAction::Kind::wordOutline:
        return QStringLiteral("Word outline");
    case NotchFileAction::Kind::extractText:
        return QStringLiteral("Extract text");
    case NotchFileAction::Kind::organizePDF:
        return QStringLiteral("PDF pages");
    }
    return {};
}

QString NotchShelfFileDetail::shelfSymbol(const NotchFileAction& action)
{
    switch (action.kind()) {
    case NotchFileAction::Kind::wordOutline:
    case NotchFileAction::Kind::extractText:
        return QStringLiteral("doc.text");
    case NotchFileAction::Kind::organizePDF:
        return QStringLiteral("doc.richtext");
    // These kinds leave the switch for the shared arrow below, which also serves as the fallback.
    case NotchFileAction::Kind::image:
    case NotchFileAction::Kind::presentationPDF:
        break;
    }
    return QStringLiteral("arrow.clockwise");
}

NotchShelfFileDetail::NotchShelfFileDetail(const QUrl& url, std::function<void(const NotchFileAction&)> perform,
                                           Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
{
    setObjectName(QStringLiteral("PierLane.Notch.Files.Detail"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    header->setSpacing(9);
    header->addWidget(new DetailThumbnailTile(url, environment.decoder, environment.live, this));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    const QString name = QFileInfo(url.path()).fileName();
    QLabel* title = textLine(name, 12, true, Qt::white, this);
    // Measured with the label's own metrics, after textLine has set the 12 px medium font, so the
    // 320 px limit fits what is drawn. Eliding in the middle keeps the start of the name and its
    // extension readable; the tooltip carries the full path.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideMiddle, 320));
    title->setToolTip(url.toLocalFile());
    names->addWidget(title);
    names->addWidget(textLine(QStringLiteral("Create a converted copy"), 9, false, NotchStyle::secondary(), this));
    header->addLayout(names);
    header->addStretch(1);

    m_menu = NotchPressButton::make(environment.appearance, QString(), QStringLiteral("ellipsis"), this);
    m_menu->setSymbolSize(12);
    m_menu->setFixedSize(24, 24);
    // A symbol-only button is made with empty text, which also becomes its accessible name, so a
    // spoken name has to be set here.
    m_menu->setAccessibleName(QStringLiteral("Original file actions"));
    m_fileMenu = new QMenu(m_menu);
    // The clipboard takes ownership of the mime data, so nothing here deletes it.
    m_fileMenu->addAction(QStringLiteral("Copy original file"), this,
                          [url] { QGuiApplication::clipboard()->setMimeData(NotchFileCard::copyData(url)); });
    // The environment is a parameter that is gone once the constructor returns, so the lambda
    // copies the reveal pointer out of it. The object behind that pointer must outlive this view;
    // with none, the command does nothing.
    m_fileMenu->addAction(QStringLiteral("Show in Folder"), this, [url, reveal = environment.reveal] {
        if (reveal)
            reveal->reveal(url.toLocalFile());
    });
    // popup returns at once instead of blocking, and places the menu's top left corner at the
    // button's lower left, 24 px below its top.
    connect(m_menu, &QAbstractButton::clicked, this,
            [this] { m_fileMenu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height()))); });
    header->addWidget(m_menu);
    stack->addLayout(header);

    // With no capabilities callback the list is empty, and only actions that need no converter can
    // be offered.
    const QList<NotchFileAction> actions = NotchFileAction::available(
        url, environment.capabilities ? environment.capabilities() : QList<FileConversionCapability>{});
    if (actions.isEmpty()) {
        QLabel* none = textLine(
            QStringLiteral("No conversions available for this file. Use the menu to copy or reveal it."), 10, false,
            NotchStyle::secondary(), this);
        none->setWordWrap(true);
        none->setMaximumHeight(none->fontMetrics().lineSpacing() * 2);
        stack->addWidget(none);
        // The header and file menu are already in place, so they work for a file without actions;
        // actionButtons() then stays empty.
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row widen to the viewport when the buttons are few, yet keep its minimum width and
    // overflow when they are many. Both scroll bars are off, so the fixed 30 px height is free for
    // the 30 px buttons.
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(30);
    scroll->viewport()->setAutoFillBackground(false);
    auto* row = new QWidget(scroll);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(5);
    QFont captionFont = font();
    captionFont.setPixelSize(10);
    captionFont.setWeight(QFont::Medium);
    for (const NotchFileAction& action : actions) {
        NotchPressButton* button =
            NotchPressButton::make(environment.appearance, shelfTitle(action), shelfSymbol(action), row);
        button->setObjectName(action.id());
        button->setSymbolSize(12);
        button->setFont(captionFont);
        button->setLabelPadding(10);
        button->setFill(NotchStyle::control(), 8);
        button->setFixedHeight(30);
        button->setToolTip(action.title());
        button->setAccessibleName(action.title());
        // The handler and the action are captured by value, as the loop variable and the local
        // list end before any click.
        connect(button, &QAbstractButton::clicked, this, [perform, action] {
            if (perform)
                perform(action);
        });
        rowLayout->addWidget(button);
        m_buttons.append(button);
    }
    // Takes up the spare width, so a short row stays packed to the left.
    rowLayout->addStretch(1);
    scroll->setWidget(row);
    stack->addWidget(scroll);
}

} // namespace pierlane
