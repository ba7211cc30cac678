/*
 * Stacks a flat arrow button above a content widget and folds the content in and out on a click.
 * State, arrow and visibility change together in setExpanded(), which the click handler calls too.
 */
#include "widgets/kit/DisclosureGroup.h"

#include "widgets/kit/InkWashButtonLook.h"
#include "widgets/kit/MenuText.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, int contentSpacing, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(contentSpacing);
    m_title = new QToolButton(this);
    m_title->setAutoRaise(true);
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setArrowType(Qt::RightArrow);
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    InkWashButtonLook::apply(m_title);
    setTitle(title);
    // Not a checkable button: a checked one would be drawn pressed in.
    connect(m_title, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    column->addWidget(m_title, 0, Qt::AlignLeft);
    if (m_content) {
        m_content->setParent(this);
        // Hidden explicitly to match m_expanded, which starts false, and the right-pointing arrow.
        m_content->setVisible(false);
        column->addWidget(m_content);
    }
}

QString DisclosureGroup::title() const
{
    QString text = m_title->text();
    // Turns the button's escaped text back into the plain title: "R&&D" is returned as "R&D".
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void DisclosureGroup::setTitle(const QString& title)
{
    // A lone ampersand would mark a mnemonic.
    m_title->setText(literalMenuText(title));
    m_title->setAccessibleName(title);
}

void DisclosureGroup::setExpanded(bool expanded)
{
    // An unchanged state emits nothing, so a listener may call back with the same value.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_title->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (m_content)
        m_content->setVisible(expanded);
    // Sent last, so listeners find the content already shown or hidden.
    emit expandedChanged(expanded);
}

} // namespace pierlane
