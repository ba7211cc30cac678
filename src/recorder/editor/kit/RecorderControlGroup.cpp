/*
 * Lays out a header row above a content widget and keeps the header's colours in step with the
 * appearance. The constructor builds everything once; after that only restyle() changes anything,
 * each time the appearance reports new settings. The reset button exists only when a reset action
 * was given, so code that touches it must check for null.
 */
#include "recorder/editor/kit/RecorderControlGroup.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

RecorderControlGroup::RecorderControlGroup(SystemAppearance& appearance, const QString& title,
                                           std::function<void()> reset, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_content(content)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // The label holds the upper-cased text, so titleLabel()->text() differs from the title passed
    // in.
    m_title = new QLabel(title.toUpper(), this);
    QFont titleFont = NativeTypography::systemFont(titleSize, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, titleTracking);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    header->addStretch(1);
    if (reset) {
        // A plain text button: no bezel, no hover surface.
        m_reset = new CompanionButton(CompanionControlStyle{}, this);
        m_reset->setText(resetTitle);
        m_reset->setFont(NativeTypography::systemFont(titleSize));
        // The action moves into the connection and lives as long as it does; the parameter is
        // empty afterwards.
        connect(m_reset, &QAbstractButton::clicked, this, [reset = std::move(reset)] { reset(); });
        header->addWidget(m_reset);
    }
    column->addLayout(header);
    if (m_content) {
        // Flexible content fills the width; content of a fixed width sits
        // at the leading edge.
        const bool grows = m_content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        // An empty alignment lets the layout stretch the content, while AlignLeft keeps it at its
        // own width. Adding it to the layout also makes the group its parent.
        column->addWidget(m_content, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
    }

    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &RecorderControlGroup::restyle);
    // The signal covers later changes only, so the first colours are set here, once the labels
    // exist.
    restyle();
}

void RecorderControlGroup::restyle()
{
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, WidgetStyle::secondary(m_appearance.dark()));
    m_title->setPalette(titlePalette);
    if (m_reset) {
        QPalette resetPalette = m_reset->palette();
        resetPalette.setColor(QPalette::ButtonText, RecorderStyle::selection());
        m_reset->setPalette(resetPalette);
    }
}

} // namespace pierlane
