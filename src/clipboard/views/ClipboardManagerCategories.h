#pragma once

// The row of the five category filters of the clipboard history: one
// tab-like button per category, the chosen one in semibold with an underline,
// the whole history's count beside "History". The chosen category belongs to
// the caller: the row shows what it is told and reports presses, also of the
// button already chosen, and never changes its own mark.

#include "clipboard/ClipboardManagerCategory.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace pierlane {

class ClipboardManagerCategoryButton : public QAbstractButton {
    Q_OBJECT

public:
    ClipboardManagerCategoryButton(ClipboardManagerCategory category, bool compact, QWidget* parent = nullptr);

    ClipboardManagerCategory category() const { return m_category; }
    bool compact() const { return m_compact; }
    bool chosen() const { return m_chosen; }
    void setChosen(bool chosen);
    // Shown only beside "History".
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    // Whether the category's symbol precedes the title.
    bool showsSymbol() const;
    // What the label reads: the title, and the count for "History".
    QString labelText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press never changes the mark by itself: the caller's choice does.
    void nextCheckState() override {}

private:
    QFont labelFont() const;
    double padding() const;

    ClipboardManagerCategory m_category;
    bool m_compact;
    bool m_chosen = false;
    qint64 m_count = 0;
};

class ClipboardManagerCategories : public QWidget {
    Q_OBJECT

public:
    ClipboardManagerCategories(ClipboardManagerCategory selection, qint64 count, bool compact,
                               QWidget* parent = nullptr);

    ClipboardManagerCategory selection() const { return m_selection; }
    void setSelection(ClipboardManagerCategory selection);
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    bool compact() const { return m_compact; }

    // In the order of the categories.
    const QList<ClipboardManagerCategoryButton*>& buttons() const { return m_buttons; }
    ClipboardManagerCategoryButton* button(ClipboardManagerCategory category) const;

signals:
    // A button was pressed: the caller's selection is to become `category`.
    void selectionWritten(pierlane::ClipboardManagerCategory category);

private:
    ClipboardManagerCategory m_selection;
    qint64 m_count;
    bool m_compact;
    QList<ClipboardManagerCategoryButton*> m_buttons;
};

} // namespace pierlane
