/*
 * Builds the entire view once, in the constructor, from a single clip: a header line, a content
 * row and an action row. Afterwards the code here changes only the copy button: setCopied stores
 * the flag and showCopied turns it into text and icon. The button's click, the window shortcut and
 * the drag source all run the same copy callback, while the trash button runs the remove callback.
 * The drag source lies over the copy button, and the event filter keeps it at the button's size.
 */
#include "clipboard/notch/NotchClipboardDetail.h"

#include "clipboard/ClipboardManagerDateText.h"
#include "clipboard/ClipboardManagerKind.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardManagerPreviewControls.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/views/ClipboardTextLabel.h"
#include "notch/tabs/NotchStyle.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Shift keeps this chord apart from the plain copy chord, which a label with selectable text uses
// for its own selection. On macOS Qt maps Qt::CTRL to the Command key.
const QKeySequence copyShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);

// The picture's rounded backing: the control fill, the picture clipped to it.
class ThumbnailBacking : public QWidget {
public:
    explicit ThumbnailBacking(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, NotchStyle::control());
    }

    void resizeEvent(QResizeEvent*) override
    {
        // The picture is clipped to the rounded shape too.
        QPainterPath shape;
        // Must keep the radius used in paintEvent: with a smaller one here, the picture's corners
        // would stick out past the painted backing.
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // A widget's mask clips its children as well, which is what rounds the picture. QRegion
        // works in whole pixels, hence the step to an integer polygon. The mask doesn't scale with
        // the widget, so it is rebuilt at every size.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
};

} // namespace

QString NotchClipboardDetail::kindSymbol(ClipboardManagerKind kind) { return clipboardManagerKindSymbol(kind); }

// QString::toUpper ignores the system locale, so an "i" becomes a plain "I" even on a Turkish
// system.
QString NotchClipboardDetail::kindWord(ClipboardManagerKind kind)
{
    // Capitals whatever the language.
    return clipboardManagerKindWord(kind).toUpper();
}

// Parts the clip doesn't call for stay null, so callers test the accessors first: titleLine() for
// text clips, bodyText() without text or URL, note() for text shown whole, thumbnail() without a
// picture, previewControls() for anything but links. Both callbacks may be empty.
NotchClipboardDetail::NotchClipboardDetail(const ClipboardManagerItem& item, ClipboardManagerService& service,
                                           bool copied, std::function<void()> copy, std::function<void()> remove,
                                           ClipboardManagerThumbnailDecoder& decoder, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_service(service)
    , m_copied(copied)
    , m_copyAction(std::move(copy))
    , m_removeAction(std::move(remove))
{
    setObjectName(identifier);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    // Header: kind and capture time.
    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    auto* symbol = new PierLaneIcon(kindSymbol(item.kind), 11, this);
    symbol->setFixedSize(11, 11);
    QPalette quiet = symbol->palette();
    quiet.setColor(symbol->foregroundRole(), NotchStyle::secondary());
    symbol->setPalette(quiet);
    header->addWidget(symbol);
    QFont headerFont = NativeTypography::systemFont(9);
    QFont wordFont = headerFont;
    wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_word = clipboardTextLabel(kindWord(item.kind), wordFont, NotchStyle::secondary(), false, this);
    m_word->setWordWrap(false);
    header->addWidget(m_word);
    header->addSpacing(4);
    header->addStretch(1);
    m_time = clipboardTextLabel(clipboardManagerCaptureDateText(item.added), headerFont, NotchStyle::secondary(),
                                false, this);
    m_time->setWordWrap(false);
    header->addWidget(m_time);
    stack->addLayout(header);

    // Content: picture beside the scrollable text.
    auto* content = new QHBoxLayout();
    content->setSpacing(10);
    content->setAlignment(Qt::AlignTop);
    if (item.thumbnailPNG) {
        auto* backing = new ThumbnailBacking(this);
        // Only the width is fixed; the text beside it has the row's stretch and takes the rest.
        backing->setFixedWidth(thumbnailWidth);
        auto* fill = new QVBoxLayout(backing);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(new ClipboardManagerThumbnail(*item.thumbnailPNG, thumbnailPixels,
                                                      ClipboardManagerThumbnail::ContentMode::fit, decoder, backing));
        m_thumbnail = backing;
        content->addWidget(backing);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so long lines wrap. This matters because the
    // horizontal bar is off: text in a wider column could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget(scroll);
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    if (item.kind != ClipboardManagerKind::text) {
        m_title = clipboardTextLabel(item.title(), NativeTypography::systemFont(12, QFont::Medium), Qt::white, true,
                                     column);
        lines->addWidget(m_title);
    }
    // Text wins over the URL when a clip has both. The test is for presence, not content, so an
    // empty stored text still counts as text.
    const std::optional<QString> text = item.originalText ? item.originalText : item.originalURL;
    if (text) {
        const QString shown = clipboardManagerPrefix(*text, bodyCharacters);
        m_body = clipboardTextLabel(shown, NativeTypography::systemFont(11), Qt::white, true, column);
        lines->addWidget(m_body);
        // Both sizes count UTF-16 units, so they differ exactly when something was cut. Comparing
        // with bodyCharacters would not do, since that limit counts user-perceived characters:
        // 4000 emoji of two units each have size 8000, yet are under 6000, are shown whole and get
        // no note.
        if (shown.size() < text->size()) {
            m_note = clipboardTextLabel(QStringLiteral("Preview shortened. Copy keeps the complete text."),
                          NativeTypography::systemFont(9), NotchStyle::secondary(), false, column);
            lines->addWidget(m_note);
        }
    } else if (item.kind == ClipboardManagerKind::file) {
        // A clip without file URLs and a validation that yields nothing both end as an empty list:
        // no path lines, just the note below.
        const QList<QUrl> urls =
            ClipboardManagerPasteboardPolicy::validatedFileURLs(item.originalFileURLs.value_or(QStringList()))
                .value_or(QList<QUrl>());
        for (const QUrl& url : urls) {
            QLabel* path = clipboardTextLabel(url.toLocalFile(), NativeTypography::systemFont(10), Qt::white, true,
                                              column);
            path->setObjectName(url.toString(QUrl::FullyEncoded));
            m_files.append(path);
            lines->addWidget(path);
        }
        m_note = clipboardTextLabel(QStringLiteral("Copy and drag keep the original files."),
                                    NativeTypography::systemFont(10),
                      NotchStyle::secondary(), false, column);
        lines->addWidget(m_note);
    } else {
        // Reached by any clip that has neither text nor URL and is not a file clip.
        m_note = clipboardTextLabel(QStringLiteral("Copy keeps the original image."), NativeTypography::systemFont(10),
                      NotchStyle::secondary(), false, column);
        lines->addWidget(m_note);
    }
    // Takes up the spare height, so a short text stays at the top instead of spreading over the
    // viewport.
    lines->addStretch(1);
    scroll->setWidget(column);
    content->addWidget(scroll, 1);
    stack->addLayout(content, 1);

    // Actions.
    auto* actions = new QWidget(this);
    actions->setFixedHeight(24);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_copy = new QPushButton(actions);
    m_copy->setObjectName(copyIdentifier);
    m_copy->setFont(NativeTypography::systemFont(10, QFont::Medium));
    m_copy->setFixedHeight(24);
    m_copy->setIconSize(QSize(11, 11));
    m_copy->setAutoDefault(false);
    // A click leaves the keyboard focus where it was.
    m_copy->setFocusPolicy(Qt::NoFocus);
    m_copy->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.075);"
                                         " border: none; border-radius: 6px; padding: 0 8px; }"
                                         " QPushButton:hover { background: rgba(255,255,255,0.135); }"));
    // Calling an empty std::function throws std::bad_function_call, hence the test here and in the
    // other handlers.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_copyAction)
            m_copyAction();
    });
    // As a child covering the button, the source gets the mouse ahead of it, so it is handed the
    // same copy call.
    auto* source = new ClipboardDragSource(item, [this] {
        if (m_copyAction)
            m_copyAction();
    }, m_copy);
    // Assistive tools then meet one control, the button, and not a second one on top of it.
    hideFromAccessibility(source);
    m_dragSource = source;
    // Installed only once m_dragSource is set, because the filter dereferences it on the button's
    // first resize or show.
    m_copy->installEventFilter(this);
    row->addWidget(m_copy);
    auto* shortcut = new QShortcut(copyShortcut, this);
    // Window scope lets the chord work although neither button here takes focus; a widget scope
    // would need the focus inside the detail.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_copyAction)
            m_copyAction();
    });
    if (item.kind == ClipboardManagerKind::link) {
        m_previewControls = new ClipboardManagerPreviewControls(item, service, true, actions);
        row->addWidget(m_previewControls);
    }
    row->addStretch(1);
    m_remove = new QToolButton(actions);
    m_remove->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Detail.Remove"));
    m_remove->setAutoRaise(true);
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_remove->setFixedSize(24, 24);
    m_remove->setIcon(SymbolCatalog::icon(QStringLiteral("trash"), NotchStyle::secondary(), 11));
    m_remove->setIconSize(QSize(11, 11));
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_remove->setToolTip(QStringLiteral("Remove from history"));
    // The button has no text, so screen readers depend on this name; the title tells them which
    // clip would go.
    m_remove->setAccessibleName(QStringLiteral("Remove ") + item.title());
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_removeAction)
            m_removeAction();
    });
    row->addWidget(m_remove);
    stack->addWidget(actions);
    // setCopied skips a value equal to the current one, so the button's first text and icon have
    // to be set here, after m_copy exists.
    showCopied();
}

// Relabels the button in place rather than rebuilding the view, which keeps the scroll position
// and any selected text through a copy.
void NotchClipboardDetail::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    showCopied();
}

void NotchClipboardDetail::showCopied()
{
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy original"));
    m_copy->setIcon(SymbolCatalog::icon(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                        Qt::white, 11));
}

QString NotchClipboardDetail::headerWord() const
{
    return m_word->text();
}

QString NotchClipboardDetail::headerTime() const
{
    return m_time->text();
}

// Placing the source once would not be enough: the button's width can change when showCopied swaps
// "Copy original" for "Copied". The rectangle is in the button's own coordinates, which are the
// ones its child needs. The event is passed on, so the button still handles it.
bool NotchClipboardDetail::eventFilter(QObject* watched, QEvent* event)
{
    // The drag-out source covers the copy button whatever its size.
    if (watched == m_copy && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_dragSource->setGeometry(m_copy->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
