#pragma once

// The emoji face: a small palette of nine frequently used emoji. A click on
// one copies it to the clipboard as plain text (and nothing else); the plus
// button opens the desktop's character viewer for anything else. The face
// stores nothing; the last emoji copied shows only in the plus button's help
// text, until the face is made anew.
//
// The character viewer here is GNOME Characters when it is installed (its
// desktop entry, or the program on PATH); without one the plus button says
// that no picker is available.

#include "widgets/kit/WidgetEnvironment.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class DesktopEntryIndex;

class EmojiWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString pickerHelpText = QStringLiteral("Open emoji picker");
    static inline const QString noPickerText = QStringLiteral("No emoji picker is available");
    // The character viewer's desktop entries, best first, and its program.
    static inline const QStringList viewerDesktopIds = {QStringLiteral("org.gnome.Characters.desktop"),
                                                        QStringLiteral("gnome-characters.desktop")};
    static inline const QString viewerProgram = QStringLiteral("gnome-characters");

    // The fixed set, in order.
    static const QStringList& emojiSet();

    struct Layout {
        int columns = 5;
        int rows = 2;
        // The emoji shown, then the picker button.
        int emojiCount = 9;
        double fontSize = 20;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double height);

    // "Copy ✨".
    static QString copyLabel(const QString& emoji);
    // The picker's help: "Open emoji picker", or "Copied 🔥 · open emoji
    // picker" once an emoji was copied.
    static QString pickerHelp(const std::optional<QString>& copied);

    // How the character viewer is started: the argument list of the first
    // installed entry of `viewerDesktopIds` in `index`, else the program
    // found on `searchPath` (PATH's form); nothing when neither is there.
    static std::optional<QStringList> viewerCommand(const DesktopEntryIndex& index, const QString& searchPath);
    // Starts the character viewer found in the installed entries and PATH;
    // false when there is none or it would not start.
    static bool openCharacterViewer();

    // `openViewer` empty: openCharacterViewer().
    EmojiWidget(double width, double height, QWidget* parent = nullptr, std::function<bool()> openViewer = {});
    ~EmojiWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    const std::optional<QString>& copied() const { return m_copied; }
    // The picker button's help text as it reads now.
    QString pickerToolTip() const;

    // The emoji buttons in order, then the picker button.
    const QList<QAbstractButton*>& emojiButtons() const { return m_emojiButtons; }
    QAbstractButton* pickerButton() const { return m_picker; }

    // The actions of a click.
    void copy(const QString& emoji);
    void openPicker();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void placeButtons();
    void refreshPicker();

    double m_width;
    double m_height;
    std::function<bool()> m_openViewer;
    WidgetEnvironment m_environment;
    std::optional<QString> m_copied;
    // The last try to open the viewer found none.
    bool m_noViewer = false;
    QList<QAbstractButton*> m_emojiButtons;
    QAbstractButton* m_picker = nullptr;
};

} // namespace pierlane
