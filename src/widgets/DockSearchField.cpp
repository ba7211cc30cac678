/*
 * Keeps a line edit in step with text owned elsewhere and tells that owner when editing starts and
 * stops. A user's edit goes out through the binding's setter, and the owner's value comes back
 * through refresh, which does nothing when both texts agree, so the round trip ends there. Focus
 * events, Space transitions and destruction all meet in reportFocus. The owner can hear false
 * several times in a row, so its callback has to tolerate repeats.
 */
#include "widgets/DockSearchField.h"

#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"
#include "widgets/utility/WebSearchService.h"
#include "platform/AppNotifications.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace pierlane {

DockSearchField::DockSearchField(AppNotifications& notifications, Binding text, const QString& placeholder,
                                 std::function<void(bool)> focused, std::function<void()> submit, QWidget* parent)
    : QLineEdit(parent)
    , m_text(std::move(text))
    , m_focused(std::move(focused))
    , m_submit(std::move(submit))
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    setFont(NativeTypography::sized(font(), fontSize, QFont::Normal));

    QPalette colours = palette();
    const QColor ink = QColor::fromRgbF(float(textWhite), float(textWhite), float(textWhite), 1);
    colours.setColor(QPalette::Text, ink);
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Window, Qt::transparent);
    // Selected text: white on a translucent grey.
    colours.setColor(QPalette::Highlight, QColor::fromRgbF(0.45f, 0.45f, 0.45f, 0.3f));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::PlaceholderText, WidgetStyle::secondary(m_darkAppearance));
    setPalette(colours);
    setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));

    setPlaceholderText(placeholder);
    // Long text scrolls sideways; the owner may squeeze the field.
    QSizePolicy policy = sizePolicy();
    // A line edit normally asks to expand. Preferred together with the minimum width of 1 lets a
    // layout shrink it below its usual minimum.
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    setMinimumWidth(1);
    setAccessibleName(accessibilityLabel);

    // textEdited fires for the user's typing but not for setText, so text shown by refresh is not
    // written back to the owner.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        if (m_text.set)
            m_text.set(edited);
    });
    m_spaceTransitions = connect(&notifications, &AppNotifications::posted, this, [this](const QString& name) {
        if (name != NotificationName::spaceTransition)
            return;
        // Handled after the poster returns, as the other receivers are.
        QTimer::singleShot(0, this, [this] {
            // clearFocus leads to focusOutEvent, which already reports false. The report below
            // then repeats it, and also covers a field that had no focus when the transition came.
            if (hasFocus())
                giveUpKeyboard();
            reportFocus(false);
        });
    });
    refresh();
}

DockSearchField::~DockSearchField()
{
    // A removed field reports the end of editing once more and hears no later
    // Space transition (the connection dies with it).
    disconnect(m_spaceTransitions);
    // This has to happen in the destructor's body: the callback is still alive here, and the base
    // class's teardown can no longer reach this class's focusOutEvent.
    reportFocus(false);
}

DockSearchField* DockSearchField::webSearch(DockStore& store, WebSearchService* search, AppNotifications& notifications,
                                           QWidget* parent)
{
    // The callbacks hold weak pointers, so a field that outlives the store reads an empty text and
    // drops its edits.
    QPointer<DockStore> weak(&store);
    QPointer<WebSearchService> weakSearch(search);
    Binding text{[weak] { return weak ? weak->searchText() : QString(); },
                 [weak](const QString& edited) {
                     if (weak)
                         weak->setSearchText(edited);
                 }};
    // The focus callback is left empty at first because it needs the token, which exists only once
    // the field is constructed. It is filled in just below.
    auto* field = new DockSearchField(notifications, std::move(text), webSearchPlaceholder, {}, [weak, weakSearch] {
        if (weak && weakSearch)
            DockUtilityServices::searchWeb(*weakSearch, *weak);
    }, parent);
    const QUuid token = field->m_interaction;
    field->m_focused = [weak, token](bool focused) {
        if (weak)
            weak->holdInteraction(token, focused);
    };
    QObject::connect(&store, &DockStore::searchTextChanged, field, &DockSearchField::refresh);
    return field;
}

void DockSearchField::updateField(Binding text, const QString& placeholder, std::function<void(bool)> focused,
                             std::function<void()> submit)
{
    // The new binding has to be in place before refresh, which reads the text through it.
    m_text = std::move(text);
    m_focused = std::move(focused);
    m_submit = std::move(submit);
    refresh();
    setPlaceholderText(placeholder);
}

void DockSearchField::refresh()
{
    if (!m_text.get)
        return;
    const QString bound = m_text.get();
    // setText moves the cursor to the end and clears the undo history. Typing "b" into the middle
    // of "ac" gives "abc" on both sides, so the comparison leaves the cursor after the "b".
    if (QLineEdit::text() != bound)
        setText(bound);
}

void DockSearchField::setDarkAppearance(bool dark)
{
    if (dark == m_darkAppearance)
        return;
    m_darkAppearance = dark;
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, WidgetStyle::secondary(dark));
    setPalette(colours);
}

void DockSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A context menu of the field's own keeps editing going.
    if (event->reason() != Qt::PopupFocusReason)
        reportFocus(true);
}

void DockSearchField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Both focus handlers skip the popup reason, so opening and closing the context menu produces
    // neither a false nor a second true.
    if (event->reason() != Qt::PopupFocusReason)
        reportFocus(false);
}

void DockSearchField::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape do not reach QLineEdit, so returnPressed is not emitted for them;
    // accepting the event also keeps it from the parent widgets.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Submits and stays in editing.
        if (m_submit)
            m_submit();
        event->accept();
        return;
    case Qt::Key_Escape:
        giveUpKeyboard();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void DockSearchField::giveUpKeyboard()
{
    // The window keeps the keyboard, with no control of it focused.
    clearFocus();
}

void DockSearchField::reportFocus(bool focused)
{
    if (m_focused)
        m_focused(focused);
}

} // namespace pierlane
