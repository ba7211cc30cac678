/*
 * Builds a page with a two-segment picker above a stack of two views: a scrolling column of
 * settings sections and the file converter. A toggle or picker change goes straight to the notch
 * preferences, the recording options or the privacy controller. Their change signals come back to
 * the page, which redraws the control from the owner's value with signals blocked, or with a
 * reloading flag for the display picker, so a redraw is not written back. Buttons that open
 * something go through two optional handles, the desk tools and the notch opener, and do nothing
 * when these are empty.
 */
#include "settings/DeskToolsSettings.h"

#include "dock/model/DeskTools.h"
#include "dock/model/NotchPreferences.h"
#include "recorder/capture/RecordingOptions.h"
#include "tools/OCRHotKey.h"
#include "tools/views/FileConversionPanel.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The shortcut as the platform writes it, in place of the key glyphs.
QString shortcutText(OCRShortcut shortcut)
{
    return QKeySequence(OCRHotKey::keyCombination(shortcut)).toString(QKeySequence::NativeText);
}

// The state is set before the caller connects toggled, so giving the switch its first value writes
// nothing back to the setting's owner.
SettingsToggle* toggle(const QString& title, bool on, QWidget* parent)
{
    auto* made = new SettingsToggle(title, parent);
    made->setChecked(on);
    return made;
}

// Shows `value` on `control` without reporting it as the user's change.
void showValue(SettingsToggle* control, bool value)
{
    // Without the blocker, setChecked would emit toggled when the value differs, and the page's
    // handler would pass the value back to the object that has just announced it. It lasts until
    // this function returns.
    const QSignalBlocker quiet(control);
    control->setChecked(value);
}

// A colour as a style sheet writes it.
QString styleColour(const QColor& colour)
{
    // The three colour channels are whole numbers from 0 to 255 and alpha is a fraction with three
    // decimals, so opaque black becomes rgba(0, 0, 0, 1.000).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    QLabel* label = settingsCaption(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::secondary());
    label->setPalette(palette);
    return label;
}

} // namespace

void DeskToolsSettings::registerPage(SettingsPageRegistry& pages, OverlayPrivacyController& privacy,
                                     RecordingOptions& recordingOptions, NotchOpener openNotch)
{
    // The factory runs later, when a page is asked for, so it captures the two objects by
    // reference and relies on them still existing then. The opener is captured by value, and a
    // copy goes to the page it builds.
    pages.add(SettingsPage::tools, [&privacy, &recordingOptions, openNotch](const SettingsPageRequest& request,
                                                                           QWidget* parent) {
        // Notch preferences and appearance are dereferenced here, so the request has to carry
        // both. The converter and the desk tools are passed on as pointers and may be null.
        return new DeskToolsSettings(*request.services.notchPreferences, *request.services.appearance, privacy,
                                     recordingOptions, openNotch, parent, request.services.conversion,
                                     request.services.deskTools);
    });
}

// The owners are held by reference and not copied, so they have to live as long as the page.
// Construction order matters too: setTool uses both segment buttons, the stack and both of its
// views, so it runs after they have all been made.
DeskToolsSettings::DeskToolsSettings(NotchPreferences& notch, SystemAppearance& appearance,
                                     OverlayPrivacyController& privacy,
                                     RecordingOptions& recordingOptions, NotchOpener openNotch, QWidget* parent,
                                     FileConversionModel* conversion, DeskToolsAccess* deskTools)
    : QWidget(parent)
    , m_deskTools(deskTools)
    , m_notch(notch)
    , m_privacy(privacy)
    , m_recordingOptions(recordingOptions)
    , m_notchOpener(std::move(openNotch))
{
    setObjectName(QStringLiteral("DeskToolsSettings"));
    SettingsStyle::apply(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    // The segmented picker.
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Tools"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(14, 14, 14, 0);
    segments->setSpacing(0);
    segments->addStretch(1);
    auto* group = new QButtonGroup(picker);
    // Drawn as two joined segments; to a screen reader they are a pair of
    // radio buttons, the shown one checked.
    picker->setStyleSheet(
        QStringLiteral("QRadioButton { color: %1; background: %2; border: 1px solid %3; padding: 4px 14px; }"
                       "QRadioButton:checked { color: black; background: %4; border-color: %4; }"
                       "QRadioButton:hover:!checked { background: %5; }"
                       "QRadioButton::indicator { width: 0px; height: 0px; }"
                       "QRadioButton#first { border-top-left-radius: 7px; border-bottom-left-radius: 7px; }"
                       "QRadioButton#last { border-top-right-radius: 7px; border-bottom-right-radius: 7px; }")
            .arg(styleColour(DeskToolStyle::primary()), styleColour(DeskToolStyle::raised()),
                 styleColour(SettingsStyle::border()), styleColour(DeskToolStyle::accent()),
                 styleColour(DeskToolStyle::hover())));
    // Captures by reference because it is used just during construction. The click handler
    // outlives it and therefore copies the value. The position becomes the object name, which the
    // #first and #last style rules match to round the outer corners.
    const auto segment = [&](const QString& title, const QString& value, const QString& position) {
        auto* button = new QRadioButton(title, picker);
        button->setObjectName(position);
        button->setChecked(value == m_tool);
        group->addButton(button);
        segments->addWidget(button);
        // clicked comes from a click and not from setChecked, so setTool can check the buttons
        // without calling itself again.
        connect(button, &QRadioButton::clicked, this, [this, value] { setTool(value); });
        return button;
    };
    m_toolsSegment = segment(QStringLiteral("Desk tools"), toolsSegment, QStringLiteral("first"));
    m_converterSegment = segment(QStringLiteral("File converter"), converterSegment, QStringLiteral("last"));
    segments->addStretch(1);
    stack->addWidget(picker);

    // Both segments stay built, so the converter's view keeps what it shows;
    // its state lives in the converter's model anyway.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildTools());
    m_converter = new FileConversionPanel(conversion, true, appearance, m_stack);
    m_stack->addWidget(m_converter);
    stack->addWidget(m_stack, 1);
    setTool(toolsSegment);
}

void DeskToolsSettings::setTool(const QString& tool)
{
    // A name other than the converter's falls back to the tools segment: setTool("pdf") stores
    // "tools" and shows the desk tools.
    m_tool = tool == converterSegment ? converterSegment : toolsSegment;
    const bool converter = m_tool == converterSegment;
    m_toolsSegment->setChecked(!converter);
    m_converterSegment->setChecked(converter);
    // The two views have different pointer types, so one is cast to QWidget to give the
    // conditional a common type.
    m_stack->setCurrentWidget(converter ? static_cast<QWidget*>(m_converter) : m_scroll);
}

// Unlike setTool, an unknown name gives no fallback here but a null pointer, so callers have to
// check the result for names they did not take from the two constants.
QAbstractButton* DeskToolsSettings::segment(const QString& tool) const
{
    if (tool == toolsSegment)
        return m_toolsSegment;
    if (tool == converterSegment)
        return m_converterSegment;
    return nullptr;
}

QWidget* DeskToolsSettings::buildTools()
{
    m_scroll = new QScrollArea(this);
    QVBoxLayout* sections = prepareSettingsPage(m_scroll, QStringLiteral("DeskToolsSettings.content"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sections->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sections->setSpacing(20);
    QWidget* content = sections->parentWidget();

    // Each tool opens through the desk tools as they are when the button is
    // pressed: the shell installs them after the window exists.
    const auto tools = [this](auto call) {
        return [this, call] {
            if (DeskTools* desk = DeskToolsAccess::of(m_deskTools))
                call(*desk);
        };
    };
    auto* create = new SettingsSection(QStringLiteral("Create and capture"), content);
    create->addContent(toolRow(QStringLiteral("Clipboard"), QStringLiteral("Saved text, links and images on this computer."),
                               QStringLiteral("doc.on.clipboard"),
                               tools([](DeskTools& desk) { desk.showClipboardHistory(); })));
    create->addContent(toolRow(QStringLiteral("Copy text from screen"),
                               shortcutText(OCRShortcut::fullScreen)
                                   + QStringLiteral(" · Read the current display and copy text automatically."),
                               QStringLiteral("text.viewfinder"),
                               tools([](DeskTools& desk) { desk.captureFullScreenText(); })));
    create->addContent(toolRow(QStringLiteral("Copy text from area"),
                               shortcutText(OCRShortcut::region)
                                   + QStringLiteral(" · Select a rectangle and copy its text. Escape cancels."),
                               QStringLiteral("viewfinder"),
                               tools([](DeskTools& desk) { desk.captureSelectedAreaText(); })));
    create->addContent(toolRow(QStringLiteral("Screen recorder"),
                               QStringLiteral("Video-only recording, preview, trim and MP4 export."),
                               QStringLiteral("record.circle"), tools([](DeskTools& desk) { desk.showRecorder(); })));
    create->addContent(toolRow(QStringLiteral("Text from an image or region"),
                               QStringLiteral("Choose an image or select an area, then review the text."),
                               QStringLiteral("viewfinder"), tools([](DeskTools& desk) { desk.showTextRecognition(); })));
    create->addContent(toolRow(QStringLiteral("Local utilities"),
                               QStringLiteral("Verify file checksums, decode Base64 and convert timestamps."),
                               QStringLiteral("wrench.and.screwdriver"),
                               tools([](DeskTools& desk) { desk.showLocalUtilities(); })));
    create->addContent(toolRow(QStringLiteral("PDF workbench"),
                               QStringLiteral("Reorder, rotate, merge and extract pages without changing originals."),
                               QStringLiteral("doc.on.doc"), tools([](DeskTools& desk) { desk.showPDFWorkbench(); })));
    create->addContent(toolRow(QStringLiteral("Teleprompter"),
                               QStringLiteral("Prepare a private script and read it from the companion notch."),
                               QStringLiteral("text.alignleft"),
                               tools([](DeskTools& desk) { desk.showTeleprompter(false); })));
    sections->addWidget(create);
    sections->addWidget(buildNotch(content));
    sections->addWidget(buildRecording(content));
    sections->addWidget(buildFeatures(content));
    sections->addWidget(buildPrivacy(content));
    sections->addStretch(1);
    return m_scroll;
}

// Lays out symbol, texts and an Open button, and records the row in m_rows. The order of calls in
// buildTools is therefore the order toolRows() reports.
QWidget* DeskToolsSettings::toolRow(const QString& title, const QString& detail, const QString& icon,
                                    std::function<void()> action)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);

    auto* symbol = new QLabel(row);
    symbol->setPixmap(SymbolCatalog::pixmap(icon, 20, SettingsStyle::secondary(), devicePixelRatioF()));
    symbol->setFixedWidth(28);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setAccessibleName(QString());
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(title, row);
    name->setFont(NativeTypography::systemFont(13, QFont::DemiBold));
    texts->addWidget(name);
    texts->addWidget(secondaryText(detail, row));
    layout->addLayout(texts, 1);
    layout->addSpacing(8);

    auto* open = new QPushButton(QStringLiteral("Open"), row);
    // The buttons share the visible text Open, so the accessible name adds the title, as in "Open
    // Clipboard", to tell them apart for a screen reader.
    open->setAccessibleName(QStringLiteral("Open ") + title);
    // The page is the connection's context, so the action is not run once the page is gone. The
    // action is moved out here and must not be used below.
    connect(open, &QPushButton::clicked, this, std::move(action));
    layout->addWidget(open, 0, Qt::AlignVCenter);

    m_rows.push_back({title, detail, icon, open});
    return row;
}

// Creates the controls, connects them, and then fills in the display list and the enabled states
// through the same two functions that answer later changes in the preferences.
QWidget* DeskToolsSettings::buildNotch(QWidget* parent)
{
    auto* section = new SettingsSection(QStringLiteral("Companion notch"), parent);
    m_notchEnabled = toggle(QStringLiteral("Show companion notch"), m_notch.enabled(), section);
    m_notchPinned = toggle(QStringLiteral("Keep expanded until dismissed"), m_notch.pinned(), section);
    section->addContent(m_notchEnabled);
    section->addContent(m_notchPinned);

    auto* displayRow = new QHBoxLayout;
    auto* displayLabel = new QLabel(QStringLiteral("Display"), section);
    m_display = new QComboBox(section);
    m_display->setAccessibleName(QStringLiteral("Display"));
    displayLabel->setBuddy(m_display);
    displayRow->addWidget(displayLabel);
    displayRow->addStretch(1);
    displayRow->addWidget(m_display);
    section->addContent(displayRow);
    section->addContent(secondaryText(QStringLiteral("Music, events, camera, recording and AI usage. Copying text "
                                                     "gives a short horizontal confirmation."),
                                      section));

    m_notchButtons = new QWidget(section);
    auto* buttons = new QHBoxLayout(m_notchButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_openNotch = new QPushButton(QStringLiteral("Open notch"), m_notchButtons);
    m_recordingControls = new QPushButton(QStringLiteral("Recording controls"), m_notchButtons);
    buttons->addWidget(m_openNotch);
    buttons->addWidget(m_recordingControls);
    buttons->addStretch(1);
    section->addContent(m_notchButtons);

    connect(m_notchEnabled, &SettingsToggle::toggled, this, [this](bool on) { m_notch.setEnabled(on); });
    connect(m_notchPinned, &SettingsToggle::toggled, this, [this](bool on) { m_notch.setPinned(on); });
    connect(m_display, &QComboBox::currentIndexChanged, this, [this](int index) {
        // currentIndexChanged also fires for changes made by code and gives -1 when the list is
        // emptied. The flag and the index check leave just the user's picks to be stored.
        if (m_reloadingDisplays || index < 0)
            return;
        // The id is read from the item before the preference is set, since the resulting signal
        // can rebuild the list this index belongs to.
        m_notch.setDisplayID(m_display->itemData(index).value<quint32>());
    });
    connect(m_openNotch, &QPushButton::clicked, this, [this] { openNotch(NotchActivity::agenda); });
    connect(m_recordingControls, &QPushButton::clicked, this, [this] { openNotch(NotchActivity::recording); });
    connect(&m_notch, &NotchPreferences::enabledChanged, this, &DeskToolsSettings::showNotch);
    connect(&m_notch, &NotchPreferences::pinnedChanged, this, &DeskToolsSettings::showNotch);
    connect(&m_notch, &NotchPreferences::displayIDChanged, this, &DeskToolsSettings::reloadDisplays);
    reloadDisplays();
    // Needed although the toggles already have their values: this sets which controls are enabled
    // at the start.
    showNotch();
    return section;
}

void DeskToolsSettings::showNotch()
{
    // Answers both the enabled and the pinned signal, so both switches are refreshed whichever one
    // changed.
    showValue(m_notchEnabled, m_notch.enabled());
    showValue(m_notchPinned, m_notch.pinned());
    // The display stays choosable while the notch is off; what needs a shown
    // notch does not.
    m_notchPinned->setEnabled(m_notch.enabled());
    m_notchButtons->setEnabled(m_notch.enabled());
}

void DeskToolsSettings::reloadDisplays()
{
    // Emptying the list moves the index to -1, and adding the first item moves it to 0. Without
    // the flag that second change would store display 0 and overwrite the user's choice before it
    // could be selected again.
    m_reloadingDisplays = true;
    m_display->clear();
    // The automatic entry carries id 0, so a stored 0 selects it at index 0.
    m_display->addItem(QStringLiteral("Automatic · built-in first"), QVariant::fromValue<quint32>(0));
    // The screens connected now; a stored display that is gone matches no
    // item, and the picker then shows none.
    for (const QScreen* screen : QGuiApplication::screens())
        m_display->addItem(screen->name(), QVariant::fromValue<quint32>(NotchPreferences::id(screen)));
    // findData gives -1 when no item has the stored id, and setCurrentIndex(-1) clears the
    // selection. The flag is still set, so the stored id stays as it is.
    m_display->setCurrentIndex(m_display->findData(QVariant::fromValue<quint32>(m_notch.displayID())));
    m_reloadingDisplays = false;
}

QWidget* DeskToolsSettings::buildRecording(QWidget* parent)
{
    auto* section = new SettingsSection(QStringLiteral("Recording"), parent);
    m_hideNotch = toggle(QStringLiteral("Hide notch in recordings"), m_recordingOptions.hideNotch(), section);
    m_followMouse = toggle(QStringLiteral("Follow mouse"), m_recordingOptions.followMouse(), section);
    m_autoZoom = toggle(QStringLiteral("Automatic zoom"), m_recordingOptions.autoZoom(), section);
    section->addContent(m_hideNotch);
    section->addContent(m_followMouse);
    section->addContent(m_autoZoom);
    section->addContent(secondaryText(QStringLiteral("Choose your options before starting. Open the recorder for "
                                                     "source, preview, trim and export."),
                                      section));
    // Capturing this local reference by reference binds the handlers to the RecordingOptions
    // object itself, so they stay valid after the function returns, as long as that object lives.
    RecordingOptions& options = m_recordingOptions;
    connect(m_hideNotch, &SettingsToggle::toggled, this, [&options](bool on) { options.setHideNotch(on); });
    connect(m_followMouse, &SettingsToggle::toggled, this, [&options](bool on) { options.setFollowMouse(on); });
    connect(m_autoZoom, &SettingsToggle::toggled, this, [&options](bool on) { options.setAutoZoom(on); });
    // With the page as context, these connections end with it even though the options live on.
    connect(&options, &RecordingOptions::hideNotchChanged, this, [this] { showValue(m_hideNotch, m_recordingOptions.hideNotch()); });
    connect(&options, &RecordingOptions::followMouseChanged, this,
            [this] { showValue(m_followMouse, m_recordingOptions.followMouse()); });
    connect(&options, &RecordingOptions::autoZoomChanged, this, [this] { showValue(m_autoZoom, m_recordingOptions.autoZoom()); });
    return section;
}

QWidget* DeskToolsSettings::buildFeatures(QWidget* parent)
{
    auto* section = new SettingsSection(QStringLiteral("Companion features"), parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // The titles differ from the tab names in places: Events opens the agenda tab and AI usage the
    // usage tab. The array's order is also the order featureButtons() returns.
    const std::pair<QString, NotchActivity> features[] = {
        {QStringLiteral("Music"), NotchActivity::music},
        {QStringLiteral("Events"), NotchActivity::agenda},
        {QStringLiteral("Camera"), NotchActivity::camera},
        {QStringLiteral("AI usage"), NotchActivity::usage},
    };
    for (const auto& [title, activity] : features) {
        // These buttons lie outside m_notchButtons, so showNotch leaves them enabled while the
        // notch is off.
        auto* button = new QPushButton(title, section);
        // The init capture copies the activity into the handler; the array it comes from ends with
        // this function.
        connect(button, &QPushButton::clicked, this, [this, activity = activity] { openNotch(activity); });
        row->addWidget(button);
        m_features.push_back(button);
    }
    row->addStretch(1);
    section->addContent(row);
    return section;
}

QWidget* DeskToolsSettings::buildPrivacy(QWidget* parent)
{
    auto* section = new SettingsSection(QStringLiteral("Presentation privacy"), parent);
    m_presentation = toggle(QStringLiteral("Hide dock and notch while presenting"), m_privacy.presentationMode(), section);
    section->addContent(m_presentation);
    section->addContent(secondaryText(QStringLiteral("Presentation mode hides both overlays locally, including their "
                                                     "popovers. Restore them from the PierLane status menu."),
                                      section));
    m_captureExclusion = toggle(QStringLiteral("Request capture exclusion"), m_privacy.preferCaptureExclusion(), section);
    section->addContent(m_captureExclusion);
    section->addContent(secondaryText(QStringLiteral("Best effort only for other apps. Some screen-sharing tools can "
                                                     "still capture visible overlays. PierLane\u2019s own recorder "
                                                     "excludes this app explicitly."),
                                      section));
    // Through the operation, not the property: switching on also pauses the
    // script reader and withdraws the registered overlay windows.
    connect(m_presentation, &SettingsToggle::toggled, this, [this](bool on) { m_privacy.setPresentationMode(on); });
    connect(m_captureExclusion, &SettingsToggle::toggled, this,
            [this](bool on) { m_privacy.setPreferCaptureExclusion(on); });
    // Brings the switch back in step when the mode is changed elsewhere, for example when the
    // overlays are restored outside this page.
    connect(&m_privacy, &OverlayPrivacyController::presentationModeChanged, this,
            [this] { showValue(m_presentation, m_privacy.presentationMode()); });
    connect(&m_privacy, &OverlayPrivacyController::preferCaptureExclusionChanged, this,
            [this] { showValue(m_captureExclusion, m_privacy.preferCaptureExclusion()); });
    return section;
}

void DeskToolsSettings::openNotch(NotchActivity activity)
{
    // Calling an empty std::function throws std::bad_function_call, so the check turns a missing
    // opener into a press that does nothing. The two notch buttons and the feature buttons come
    // through here.
    if (m_notchOpener)
        m_notchOpener(activity);
}

} // namespace pierlane
