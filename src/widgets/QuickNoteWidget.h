#pragma once

// The quick note face: the note in one line beside a compose button; the
// button opens a small editor above the face. Typing in the editor changes
// the store's note at once (and so every face of the same store); closing the
// editor, however it closes, commits the draft and writes the note at once.
// While the editor is open the dock is held under the face's own identifier.
//
// A draft is committed only when nobody else changed the note since this
// editor last saw it (another face of the same store, say): the newer note
// is kept rather than silently overwritten by an older draft.

#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/personal/QuickNoteStore.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace pierlane {

class AppNotifications;

class QuickNoteWidget : public QWidget {
    Q_OBJECT
public:
    using Hold = std::function<void(const QUuid& identifier, bool active)>;

    static inline const QString placeholder = QStringLiteral("Add a note\u2026");
    static inline const QString title = QStringLiteral("Quick note");
    static inline const QString composeLabel = QStringLiteral("Compose note");
    static inline const QString doneTitle = QStringLiteral("Done");
    // The editor's text area.
    static constexpr int editorWidth = 216;
    static constexpr int editorHeight = 112;

    // Sizes of the two size classes (compact below 70 points high).
    struct Layout {
        bool compact = false;
        double spacing = 9;
        double symbolSize = 16;
        double symbolBox = 24;
        double textSize = 13;
        double buttonSymbolSize = 14;
        double buttonSide = 30;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double height);

    // `hold` may be empty. A desktop switch, heard on `notifications`, ends
    // the editing.
    QuickNoteWidget(QuickNoteStore& store, AppNotifications& notifications, double width, double height, Hold hold,
                    QWidget* parent = nullptr);
    ~QuickNoteWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    const QUuid& interactionID() const { return m_interactionID; }
    QuickNoteStore& store() const { return *m_store; }

    // The text of the face's line: the note, or the placeholder for an
    // empty note; and whether it is the placeholder.
    QString lineText() const;
    bool showsPlaceholder() const;

    QAbstractButton* composeButton() const { return m_compose; }

    // The editor.
    bool editing() const { return m_editing; }
    const QString& draft() const { return m_draft; }
    // Takes the store's note into the draft and opens the editor.
    void beginEditing();
    // Opens or closes the editor; closing commits.
    void setEditing(bool editing);
    // What the user types: while editing it goes to the store's note too.
    void setDraft(const QString& draft);
    // The editor popover while it exists (open), else null.
    QWidget* editorPopover() const { return m_popover; }
    QPlainTextEdit* editorText() const { return m_editorText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void commit();
    void openPopover();
    void closePopover();
    void placeCompose();
    void refreshText();

    QPointer<QuickNoteStore> m_store;
    double m_width;
    double m_height;
    Hold m_hold;
    WidgetEnvironment m_environment;
    QUuid m_interactionID = QUuid::createUuid();
    QString m_draft;
    bool m_editing = false;
    // The store's change count as this editor last saw or made it.
    quint64 m_seenRevision = 0;
    QAbstractButton* m_compose = nullptr;
    QPointer<QWidget> m_popover;
    QPlainTextEdit* m_editorText = nullptr;
};

} // namespace pierlane
