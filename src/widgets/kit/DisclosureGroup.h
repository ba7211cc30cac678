#pragma once

// A titled section whose content shows only while it is expanded: the title
// is a flat button with a disclosure triangle that folds the content in and
// out. The content sits `contentSpacing` pixels below the title. Title and
// content take the group's font and colours unless they set their own.

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace pierlane {

class DisclosureGroup : public QWidget {
    Q_OBJECT

public:
    // `content` (may be null) becomes a child of the group; the group starts
    // collapsed.
    DisclosureGroup(const QString& title, QWidget* content, int contentSpacing, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton* titleButton() const { return m_title; }
    QWidget* content() const { return m_content; }

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton* m_title = nullptr;
    QWidget* m_content = nullptr;
    bool m_expanded = false;
};

} // namespace pierlane
