/*
 * Draws a one-line view of a stored note and opens a popup editor for it. beginEditing copies the
 * note and its revision, and setEditing then takes the dock hold and opens the popup. Typing flows
 * through setDraft into the store at once. Done, Return, a click elsewhere, a space transition, or
 * the face being hidden or destroyed all end in closing the popup, committing the draft and
 * releasing the hold. m_editing is changed before any of that starts, so a callback arriving
 * midway finds the new state and does nothing twice.
 */
#include "widgets/QuickNoteWidget.h"

#include "platform/AppNotifications.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/personal/QuickNoteStore.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

// Room between the face's top edge and the editor above it.
constexpr int quickNoteEditorGap = 8;

QFont quickNoteFont(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Pixel sizes must be positive, so anything that rounds to less than 1 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

// The round-cornered compose button with its pencil.
class QuickNoteComposeButton : public QAbstractButton {
public:
    explicit QuickNoteComposeButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("quick-note-compose"));
        setAccessibleName(QuickNoteWidget::composeLabel);
        setToolTip(QuickNoteWidget::composeLabel);
        // Keeps a click on the button from taking the keyboard focus.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // `darkInk`: the dock's colour scheme, for the pencil on the clear fill
    // (the solid control fill is dark in either scheme).
    void setLook(double symbolSize, bool solidFill, bool darkInk)
    {
        m_symbolSize = symbolSize;
        m_solidFill = solidFill;
        m_darkInk = darkInk;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, m_solidFill ? WidgetStyle::control()
                                            : WidgetStyle::withOpacity(WidgetStyle::glassSilver(), 0.06));
        SymbolCatalog::paint(painter, QRectF(rect()), QStringLiteral("square.and.pencil"), m_symbolSize,
                             WidgetStyle::primary(m_solidFill || m_darkInk));
    }

private:
    double m_symbolSize = 14;
    bool m_solidFill = true;
    bool m_darkInk = true;
};

// The editor: a popup above the face that tells the face when it went away,
// whether by Done, Return or a click elsewhere.
class QuickNoteEditorPopover : public QWidget {
public:
    // Made without a parent, as a top-level popup. The face does not own it, and the callback is
    // its one link back.
    explicit QuickNoteEditorPopover(std::function<void()> onDone)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
        , m_onDone(std::move(onDone))
    {
        setObjectName(QStringLiteral("quick-note-editor"));
        setAccessibleName(QuickNoteWidget::title);
        setWindowTitle(QuickNoteWidget::title);
        // The popup deletes itself once closed, so the face drops its pointers to it and does not
        // delete it.
        setAttribute(Qt::WA_DeleteOnClose);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, WidgetStyle::surface());
        colours.setColor(QPalette::WindowText, WidgetStyle::primary(true));
        colours.setColor(QPalette::Text, WidgetStyle::primary(true));
        colours.setColor(QPalette::Base, WidgetStyle::control());
        setPalette(colours);
        setAutoFillBackground(true);
    }

    // Forgets the face: a close the face asked for needs no word back.
    void release() { m_onDone = nullptr; }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // Each way of closing hides the window, which makes this the common exit. The callback is
        // emptied before it runs, because it leads back into closing this same popup and a second
        // hide must not report again.
        if (auto done = std::exchange(m_onDone, nullptr))
            done();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Return reaches here only when the text area does not take it.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Closing is enough here: the hide that follows tells the face, which commits the
            // draft.
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onDone;
};

} // namespace

QuickNoteWidget::Layout QuickNoteWidget::layout(double height)
{
    Layout result;
    // A height of exactly 70 keeps the default sizes; 69.5 is already compact.
    result.compact = height < 70;
    if (result.compact) {
        result.spacing = 6;
        result.symbolSize = 13;
        result.symbolBox = 20;
        result.textSize = 11;
        result.buttonSymbolSize = 12;
        result.buttonSide = 26;
    }
    return result;
}

QuickNoteWidget::QuickNoteWidget(QuickNoteStore& store, AppNotifications& notifications, double width, double height,
                                 Hold hold, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_width(width)
    , m_height(height)
    , m_hold(std::move(hold))
{
    setObjectName(QStringLiteral("QuickNoteWidget"));
    setAccessibleName(title);
    // Rounded up so that a fractional size is not cut off: 81.2 becomes 82.
    resize(int(std::ceil(width)), int(std::ceil(height)));
    // Has to exist before placeCompose, which uses it unchecked.
    m_compose = new QuickNoteComposeButton(this);
    connect(m_compose, &QAbstractButton::clicked, this, &QuickNoteWidget::beginEditing);
    connect(&store, &QuickNoteStore::noteChanged, this, &QuickNoteWidget::refreshText);
    // Moving to another space ends the editing and saves the note. With no editor open, setEditing
    // returns at once.
    connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::spaceTransition)
            setEditing(false);
    });
    placeCompose();
    refreshText();
}

QuickNoteWidget::~QuickNoteWidget()
{
    // A removed face commits an open editor and never leaves the dock held.
    if (m_editing) {
        m_editing = false;
        // Also cuts the popup's callback, which captured this face and must not reach it after
        // destruction. The commit follows, while the members it reads are still alive.
        closePopover();
        commit();
    }
    // Sent even if no editor was open, so the receiver has to accept a release for an id that
    // holds nothing.
    if (m_hold)
        m_hold(m_interactionID, false);
}

void QuickNoteWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    placeCompose();
    update();
}

QString QuickNoteWidget::lineText() const
{
    return showsPlaceholder() ? placeholder : m_store->note();
}

bool QuickNoteWidget::showsPlaceholder() const { return !m_store || m_store->note().isEmpty(); }

void QuickNoteWidget::beginEditing()
{
    if (!m_store)
        return;
    // Draft and revision are taken before editing starts, since openPopover fills the editor from
    // the draft and commit later compares the revision.
    m_draft = m_store->note();
    m_seenRevision = m_store->revision();
    setEditing(true);
}

void QuickNoteWidget::setEditing(bool editing)
{
    // Makes repeated calls harmless, so the hold is taken and released once per editing session.
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (m_hold)
        m_hold(m_interactionID, editing);
    if (editing) {
        openPopover();
    } else {
        // Closing clears the pointers to the editor but leaves m_draft alone, so the commit still
        // has the last text.
        closePopover();
        commit();
    }
}

void QuickNoteWidget::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    // Assigned before the editor is updated. setPlainText fires textChanged, which calls this
    // method again with the same text, and the check at the top ends that round.
    m_draft = draft;
    if (m_editorText && m_editorText->toPlainText() != draft)
        m_editorText->setPlainText(draft);
    if (!m_editing || !m_store)
        return;
    // The store gets each change while typing. Reading the revision straight afterwards marks the
    // change as this editor's own; otherwise commit would take it for someone else's. If 5 was
    // seen and another writer has moved the store on to 6, commit leaves the note alone.
    m_store->setNote(draft);
    m_seenRevision = m_store->revision();
}

void QuickNoteWidget::commit()
{
    if (!m_store)
        return;
    // Someone else changed the note since this editor last saw it: that
    // newer note stays, and this draft is not written over it.
    if (m_store->revision() == m_seenRevision)
        m_store->setNote(m_draft);
    // Runs in both cases, so a newer note from elsewhere is saved as well.
    m_store->saveImmediately();
}

void QuickNoteWidget::openPopover()
{
    auto* popover = new QuickNoteEditorPopover([this] { setEditing(false); });
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(title, popover);
    QFont headline = quickNoteFont(13, QFont::DemiBold);
    heading->setFont(headline);
    column->addWidget(heading);
    m_editorText = new QPlainTextEdit(popover);
    m_editorText->setObjectName(QStringLiteral("quick-note-text"));
    m_editorText->setAccessibleName(title);
    m_editorText->setFont(quickNoteFont(13, QFont::Normal));
    m_editorText->setFrameShape(QFrame::NoFrame);
    m_editorText->setFixedSize(editorWidth, editorHeight);
    m_editorText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 8px; "
                                               "padding: 6px; }")
                                    .arg(WidgetStyle::control().name(), WidgetStyle::primary(true).name()));
    // Filled before textChanged is connected, so opening the editor does not count as an edit.
    m_editorText->setPlainText(m_draft);
    m_editorText->moveCursor(QTextCursor::End);
    connect(m_editorText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_editorText)
            setDraft(m_editorText->toPlainText());
    });
    column->addWidget(m_editorText);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new QPushButton(doneTitle, popover);
    done->setObjectName(QStringLiteral("quick-note-done"));
    done->setDefault(true);
    // Done just closes the popup; committing and releasing the hold follow from its hide event.
    connect(done, &QPushButton::clicked, popover, &QWidget::close);
    row->addWidget(done);
    column->addLayout(row);
    m_popover = popover;

    // The popup needs its final size first, because its place above the face is worked out from
    // it.
    popover->adjustSize();
    // Above the face and the dock it stands in, centred on it, kept on the
    // face's screen.
    WindowPlacement::placePopover(popover, WindowPlacement::panelBand(this), this,
                                  WindowPlacement::PopoverSide::above, quickNoteEditorGap);
    popover->show();
    m_editorText->setFocus();
}

void QuickNoteWidget::closePopover()
{
    // The members are cleared before the popup closes, so whatever the close sets off finds no
    // editor to work on.
    QWidget* popover = m_popover;
    m_popover = nullptr;
    m_editorText = nullptr;
    if (!popover)
        return;
    // The cast holds because openPopover is the one place that stores a popup here. Releasing
    // first keeps the hide event from calling back into the face.
    static_cast<QuickNoteEditorPopover*>(popover)->release();
    popover->close();
}

void QuickNoteWidget::placeCompose()
{
    const Layout sizes = layout(m_height);
    const double side = sizes.buttonSide;
    // Flush right and vertically centred. A face of 200 x 60 is compact with a side of 26, so the
    // button sits at x 174 and y 17.
    m_compose->setGeometry(int(std::lround(m_width - side)), int(std::lround((m_height - side) / 2)),
                           int(std::lround(side)), int(std::lround(side)));
    // The fill is solid on a dark dock surface and also when transparency is to be reduced.
    static_cast<QuickNoteComposeButton*>(m_compose)
        ->setLook(sizes.buttonSymbolSize, m_environment.darkDockSurface || m_environment.reduceTransparency,
                  m_environment.darkAppearance);
}

void QuickNoteWidget::refreshText()
{
    // Screen readers get the full note or the placeholder, not the shortened line that is painted.
    setAccessibleDescription(lineText());
    update();
}

void QuickNoteWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout sizes = layout(m_height);
    const QRectF symbolBox(0, 0, sizes.symbolBox, m_height);
    SymbolCatalog::paint(painter, symbolBox, QStringLiteral("note.text"), sizes.symbolSize, WidgetStyle::orange());

    const double left = sizes.symbolBox + sizes.spacing;
    // The text gets what the symbol and the button leave over. On a compact face 200 wide it runs
    // from 26 to 168; on one too narrow for any text, just the symbol is painted.
    const double right = m_width - sizes.buttonSide - sizes.spacing;
    if (right <= left)
        return;
    const QFont font = quickNoteFont(sizes.textSize, QFont::Medium);
    painter.setFont(font);
    const bool dark = m_environment.darkAppearance;
    painter.setPen(showsPlaceholder() ? WidgetStyle::secondary(dark) : WidgetStyle::primary(dark));
    // One line: the first line break ends the shown text, and a longer text
    // is cut with an ellipsis at its end.
    QString line = lineText();
    const QFontMetricsF metrics(font);
    // Covers the Unicode line and paragraph separators as well as the usual line breaks.
    const qsizetype lineBreak = line.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    const bool more = lineBreak >= 0;
    // The ellipsis marks hidden lines even if the first one fits: a note of "Milk" and "Eggs" on
    // two lines shows as "Milk…".
    if (more)
        line = line.left(lineBreak) + QStringLiteral("\u2026");
    const QString shown = metrics.elidedText(line, Qt::ElideRight, right - left);
    painter.drawText(QRectF(left, 0, right - left, m_height), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void QuickNoteWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // From the first resize on, the real widget size replaces the one given to the constructor,
    // and the layout may switch between compact and full.
    m_width = width();
    m_height = height();
    placeCompose();
}

void QuickNoteWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and leaves the editor and the hold as they are.
    if (event->spontaneous())
        return;
    if (m_editing) {
        // Cleared first, as in the destructor, so that closing the popup cannot start a second
        // commit.
        m_editing = false;
        closePopover();
        commit();
    }
    if (m_hold)
        m_hold(m_interactionID, false);
}

} // namespace pierlane
