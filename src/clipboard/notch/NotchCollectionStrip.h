#pragma once

// The dark capsule of the notch tabs that show a collection (clipboard,
// files). Leading: a switcher between the Home, Files and Clipboard tabs, or
// the collection's symbol and size when the tab offers no switching.
// Trailing: how many entries are selected, then up to four icon buttons
// (select all, remove the selection, view the selected entry, open the
// clipboard library), each present only when the tab hands its action over.
// The strip keeps nothing: the tab hands it fresh numbers on every change.
// Also here: the pure removal of selected files from the notch shelf.

#include "dock/model/NotchActivity.h"
#include "notch/tabs/views/NotchPressStyle.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace pierlane {

class NotchStripButton;
class SystemAppearance;

class NotchCollectionStrip : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void()>;
    using Navigate = std::function<void(NotchActivity)>;

    struct Fields {
        NotchActivity activity = NotchActivity::clipboard;
        int count = 0;
        Navigate navigate;
        int selectionCount = 0;
        Action selectAll;
        Action removeSelection;
        Action viewSelection;
        Action openLibrary;
    };

    static constexpr int height = 28;
    static constexpr int symbolSize = 12;
    static inline const QString identifier = QStringLiteral("PierLane.Notch.CollectionNavigation");
    static inline const QString libraryIdentifier = QStringLiteral("PierLane.Notch.Clipboard.Library");

    // The symbol that stands for a tab's collection.
    static QString collectionSymbol(NotchActivity activity);
    // The select-all button's help text and label.
    static QString selectAllText(int count, int selectionCount);
    // The remove button's label.
    static QString removeLabel(int selectionCount);
    // The tabs the switcher offers, in order.
    static QList<NotchActivity> switcherTabs();

    explicit NotchCollectionStrip(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return m_fields; }
    void setFields(Fields fields);
    // The system's appearance whose Reduce Motion and Increase Contrast the
    // buttons follow as they change; none: neither. `appearance` outlives the
    // strip.
    void setAppearance(SystemAppearance* appearance);

    // The buttons as shown now (switcher first, then the actions).
    QList<QAbstractButton*> buttons() const;
    // The leading label's accessibility text; empty while the switcher shows.
    QString countLabel() const;
    // The selection text; empty when nothing is selected.
    QString selectionText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    NotchStripButton* actionButton(const QString& symbol, const Action& action, bool enabled, const QString& help,
                                   const QString& label, const QString& name);

    Fields m_fields;
    SystemAppearance* m_appearance = nullptr;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_countView = nullptr;
    QLabel* m_selection = nullptr;
    QList<QAbstractButton*> m_buttons;
};

// One strip button: a symbol (and, for the own tab, the count) in white,
// brightening under the pointer and dimming while pressed.
class NotchStripButton : public QAbstractButton {
    Q_OBJECT

public:
    NotchStripButton(const QString& symbol, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    // The count beside the symbol; empty: none.
    void setCountText(const QString& text) { m_countText = text; updateGeometry(); }
    QString countText() const { return m_countText; }
    // The light capsule behind the own tab's button.
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; update(); }
    bool highlighted() const { return m_highlighted; }
    // The screen reader's value ("5 items" for the own tab).
    void setAccessibilityValue(const QString& value);
    QString accessibilityValue() const { return m_value; }
    void setFixedFrame(QSize frame) { m_frame = frame; }
    // Reduce Motion and Increase Contrast come from `appearance`.
    void setAppearance(SystemAppearance* appearance) { m_feedback->setAppearance(appearance); }
    // The eased hover and press, as drawn now.
    const NotchPressFeedback& feedback() const { return *m_feedback; }
    // As drawn now: the whole button's opacity and the contrast border's
    // (none without Increase Contrast).
    double currentOpacity() const;
    std::optional<double> currentBorderOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_symbol;
    QString m_countText;
    QString m_value;
    bool m_highlighted = false;
    bool m_hovered = false;
    QSize m_frame;
    NotchPressFeedback* m_feedback;
};

namespace NotchShelfSelection {

// The shelf without the selected files, in the shelf's order; a file that
// stands twice and is not selected stays twice.
QList<QUrl> removing(const QSet<QUrl>& selection, const QList<QUrl>& shelf);

} // namespace NotchShelfSelection

} // namespace pierlane
