#include "devtools/render/NativeToolsPreviewView.h"

#include "dock/model/DeskTools.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The window's own background: sRGB white 0.105, opaque.
QColor background()
{
    return QColor::fromRgbF(0.105f, 0.105f, 0.105f);
}

QLabel* text(const QString& words, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = DeskToolParts::wrappingLabel(words, parent);
    label->setFont(font);
    DeskToolParts::setTextColour(label, colour);
    label->setAccessibleName(words);
    return label;
}

} // namespace

NativeToolsPreviewView::NativeToolsPreviewView(DeskTools* tools, std::function<void()> openEditor, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("nativeToolsPreview.view"));
    // Dark whatever the system's look: the window's background fills every
    // edge, and the controls take the dark palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, WidgetStyle::primary(true));
    palette.setColor(QPalette::Button, WidgetStyle::control());
    palette.setColor(QPalette::ButtonText, WidgetStyle::primary(true));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, WidgetStyle::tertiary(true));
    palette.setColor(QPalette::Base, WidgetStyle::inner());
    palette.setColor(QPalette::Text, WidgetStyle::primary(true));
    palette.setColor(QPalette::ToolTipBase, WidgetStyle::surface());
    palette.setColor(QPalette::ToolTipText, WidgetStyle::primary(true));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(rowSpacing);

    // The title and what this process leaves off.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(text(title, NativeTypography::systemFont(22, QFont::DemiBold), WidgetStyle::primary(true), this));
    heading->addWidget(text(subtitle, NativeTypography::systemFont(12), WidgetStyle::secondary(true), this));
    column->addLayout(heading);

    // The companion's controls: kept in place for the companion surface,
    // which this build does not draw.
    auto* companionRow = new QWidget(this);
    auto* companionButtons = new QHBoxLayout(companionRow);
    companionButtons->setContentsMargins(0, 0, 0, 0);
    companionButtons->setSpacing(8);
    for (const QString& label : {expandLabel, collapseLabel}) {
        QPushButton* button = addButton(companionRow, label, {});
        button->setEnabled(false);
        button->setToolTip(companionUnavailable);
    }
    companionButtons->addStretch(1);
    QPushButton* save = addButton(companionRow, saveLabel, {});
    save->setEnabled(false);
    save->setToolTip(bitmapsUnavailable);
    column->addWidget(companionRow);

    // The companion area: its fixed height, one quiet line, and nothing
    // that takes a click.
    m_companion = new QWidget(this);
    m_companion->setObjectName(QStringLiteral("nativeToolsPreview.companion"));
    m_companion->setFixedHeight(companionHeight);
    m_companion->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* companionLayout = new QVBoxLayout(m_companion);
    companionLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* quiet = text(companionUnavailable, NativeTypography::label(), WidgetStyle::tertiary(true), m_companion);
    quiet->setAlignment(Qt::AlignCenter);
    companionLayout->addWidget(quiet);
    column->addWidget(m_companion);

    // What works here and what stays off in a process without the live dock.
    column->addWidget(text(navigationNote, NativeTypography::label(), WidgetStyle::secondary(true), this));

    // The tools: the product's own windows, and the editor demo.
    auto* toolRow = new QWidget(this);
    auto* toolButtons = new QHBoxLayout(toolRow);
    toolButtons->setContentsMargins(0, 0, 0, 0);
    toolButtons->setSpacing(8);
    const auto open = [tools](void (DeskTools::*show)()) -> std::function<void()> {
        if (!tools)
            return {};
        return [tools, show] { (tools->*show)(); };
    };
    addButton(toolRow, extractTextLabel, open(&DeskTools::showTextRecognition));
    addButton(toolRow, recorderLabel, open(&DeskTools::showRecorder));
    addButton(toolRow, editorDemoLabel, std::move(openEditor));
    addButton(toolRow, localUtilitiesLabel, open(&DeskTools::showLocalUtilities));
    addButton(toolRow, pdfWorkbenchLabel, open(&DeskTools::showPDFWorkbench));
    QPushButton* script = addButton(toolRow, scriptEditorLabel, {});
    script->setEnabled(false);
    script->setToolTip(scriptEditorHelp);
    toolButtons->addStretch(1);
    column->addWidget(toolRow);

    // What the bitmaps are, and that closing the window ends this process.
    column->addWidget(text(closingNote, NativeTypography::label(), WidgetStyle::tertiary(true), this));
    column->addStretch(1);
}

QPushButton* NativeToolsPreviewView::addButton(QWidget* row, const QString& label, std::function<void()> action)
{
    auto* button = new QPushButton(label, row);
    // The small control size.
    button->setFont(NativeTypography::label());
    button->setAccessibleName(label);
    button->setCursor(Qt::ArrowCursor);
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->layout()->addWidget(button);
    return button;
}

QPushButton* NativeToolsPreviewView::button(const QString& label) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == label)
            return candidate;
    }
    return nullptr;
}

} // namespace pierlane
