#pragma once

// The dock's one-line text field: no frame, no background, a light grey
// 12-point system font; the placeholder in the secondary text colour of the
// colour scheme the field is drawn in (dark unless told otherwise). It writes every edit to its bound text, tells its
// owner when editing begins and ends, submits on Return (staying in editing),
// gives up the keyboard on Escape, and gives it up by itself when the dock's
// Space changes or Mission Control opens ("PierLane.spaceTransition").

#include <QLineEdit>
#include <QString>
#include <QUuid>

#include <functional>

namespace pierlane {

class AppNotifications;
class DockStore;
class WebSearchService;

class DockSearchField : public QLineEdit {
    Q_OBJECT
public:
    // The text the field edits, owned elsewhere.
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    static inline const QString accessibilityLabel = QStringLiteral("Search the web in your default browser");
    static constexpr double fontSize = 12;
    static constexpr double textWhite = 0.94;

    // `focused` is told true when editing begins and false when it ends or is
    // ended; `submit` runs on Return. A desktop switch, heard on
    // `notifications`, ends the editing.
    DockSearchField(AppNotifications& notifications, Binding text, const QString& placeholder,
                    std::function<void(bool)> focused, std::function<void()> submit, QWidget* parent = nullptr);
    // Tells the owner that editing is over, also when it was not editing.
    ~DockSearchField() override;

    // The web-search widget's field: bound to the store's search text, with
    // the placeholder "Search web…"; Return runs `search` on the store's
    // search text (nothing without one), it hears the Space transitions on
    // `notifications`, and
    // while the field is being edited it holds the dock revealed with an
    // interaction token of its own (released when editing ends or the field
    // goes away).
    static DockSearchField* webSearch(DockStore& store, WebSearchService* search, AppNotifications& notifications,
                                      QWidget* parent = nullptr);
    static inline const QString webSearchPlaceholder = QStringLiteral("Search web\u2026");
    // The token the field holds the dock with.
    QUuid interactionToken() const { return m_interaction; }

    // Brings the field up to date with its owner's latest values: the
    // callbacks and the binding are replaced, the bound text is shown unless
    // the field already shows it (an equal text is not written back), and
    // the placeholder is set.
    void updateField(Binding text, const QString& placeholder, std::function<void(bool)> focused,
                std::function<void()> submit);
    // The same with the current callbacks: re-reads the bound text.
    void refresh();

    // The colour scheme the field is drawn in; the placeholder follows it.
    bool darkAppearance() const { return m_darkAppearance; }
    void setDarkAppearance(bool dark);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void giveUpKeyboard();
    void reportFocus(bool focused);

    Binding m_text;
    std::function<void(bool)> m_focused;
    std::function<void()> m_submit;
    QUuid m_interaction = QUuid::createUuid();
    QMetaObject::Connection m_spaceTransitions;
    bool m_darkAppearance = true;
};

} // namespace pierlane
