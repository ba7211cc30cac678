#include "devtools/render/NativeToolRenders.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/services/DockUtilityServices.h"

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "devtools/fixtures/ClipboardManagerPreviewFixture.h"
#include "devtools/render/NativeNotchComponentPreview.h"
#include "devtools/render/NativeNotchHousing.h"
#include "devtools/stress/NativeToolsPreviewConfigure.h"
#include "music/NowPlayingService.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSurface.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "clipboard/ClipboardManagerService.h"
#include "recorder/capture/RecorderServices.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editor/VideoEditView.h"
#include "recorder/window/RecorderView.h"
#include "recorder/window/RecorderWindowServices.h"
#include "settings/EditorView.h"
#include "settings/SettingsNavigation.h"
#include "tools/conversion/FileConversionModel.h"
#include "tools/desk/LocalUtilityModel.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRView.h"
#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchView.h"
#include "tools/views/FileConversionPanel.h"
#include "tools/views/LocalUtilityView.h"
#include "tools/views/ScriptReaderStyle.h"
#include "tools/views/ScriptReadingControls.h"
#include "tools/views/TeleprompterEditorView.h"
#include "tools/views/TeleprompterReadingView.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/views/ScriptModelPicker.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/AppearancePalette.h"

#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace pierlane {

namespace {

// `view` inside an inset of `inset` points on every edge, over `background`
// (none: the window's own).
std::unique_ptr<QWidget> inset(QWidget* view, int inset, std::optional<QColor> background = std::nullopt)
{
    auto frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(view);
    if (background) {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, *background);
        frame->setPalette(palette);
        frame->setAutoFillBackground(true);
    }
    return frame;
}

std::unique_ptr<QWidget> disabled(std::unique_ptr<QWidget> view)
{
    view->setEnabled(false);
    return view;
}

std::unique_ptr<QWidget> hitTestingOff(std::unique_ptr<QWidget> view)
{
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

// An appearance fixed to one scheme, with every accessibility setting off.
std::unique_ptr<MemorySystemAppearance> appearanceOf(NativeColorScheme scheme)
{
    auto appearance = std::make_unique<MemorySystemAppearance>();
    AppearanceSettings settings;
    settings.dark = scheme == NativeColorScheme::dark;
    appearance->set(settings);
    return appearance;
}

// No panel is ever opened by a picture.
class NoOCRFilePanels final : public OCRFilePanels {
public:
    std::unique_ptr<OCRFilePanel> chooseImage(const QString&, Chosen) override { return nullptr; }
    std::unique_ptr<OCRFilePanel> chooseSaveDestination(const QString&, const QString&, Chosen) override
    {
        return nullptr;
    }
};

// The text recognition model of the pictures: a permission whose two
// checks answer at once (not allowed, verified) and never ask the system,
// in its initial empty state.
struct PreviewOCR {
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    MemoryPasteboard pasteboard;
    NoOCRFilePanels panels;
    ScreenCapturePermission permission{handoff, notifications,
                                       [](std::function<void(bool)> answer) { answer(false); },
                                       [](std::function<void(std::optional<ScreenCaptureError>)> done) {
                                           done(std::nullopt);
                                       }};
    OCRModel model{permission, pasteboard, panels, {}};
};

// The views of the tools that every pass draws anew, over models of their
// own; each picture's models outlive its write.
struct ToolFixture {
    ToolFixture(const NativeToolRenderServices& services, NativeColorScheme scheme)
        : services(services)
        , scheme(scheme)
    {
    }

    const NativeToolRenderServices& services;
    NativeColorScheme scheme;
    std::unique_ptr<MemorySystemAppearance> appearance = appearanceOf(scheme);
    MemoryPasteboard pasteboard;
    MemoryPdfDocumentEngine pdfEngine;
    MemoryPdfPageRenderer pdfRenderer;

    LocalUtilityModel::Operation localOperation() const
    {
        return services.digests ? LocalUtilityModel::defaultOperation(*services.digests)
                                : LocalUtilityModel::Operation();
    }
};

void writeOCR(const QUrl& directory, const QString& name, QSizeF size, NativeColorScheme scheme, bool showsSource,
              bool withText, bool off, SystemAppearance& appearance)
{
    PreviewOCR ocr;
    if (withText)
        ocr.model.setText(NativeToolsPreview::sampleRecognisedText());
    auto view = std::make_unique<OCRView>(ocr.model, ocr.permission, [] {}, appearance, showsSource);
    NativeToolsPreview::write(off ? disabled(std::move(view)) : std::move(view), size, name, directory, scheme);
}

void writeLocalUtilities(const QUrl& directory, const QString& name, QSizeF size, ToolFixture& tools, bool off)
{
    LocalUtilityModel model(tools.localOperation());
    auto view = std::make_unique<LocalUtilityView>(model, *tools.appearance, tools.pasteboard, [] {}, [] {});
    NativeToolsPreview::write(off ? disabled(std::move(view)) : std::move(view), size, name, directory, tools.scheme);
}

void writePDF(const QUrl& directory, const QString& name, QSizeF size, ToolFixture& tools, bool off)
{
    PDFWorkbenchModel model(tools.pdfEngine, tools.pdfRenderer);
    PDFWorkbenchView::Callbacks callbacks;
    callbacks.importFiles = [] {};
    callbacks.exportPages = [] {};
    auto view = std::make_unique<PDFWorkbenchView>(model, std::move(callbacks), *tools.appearance, nullptr);
    NativeToolsPreview::write(off ? disabled(std::move(view)) : std::move(view), size, name, directory, tools.scheme);
}

void writeVideoEdit(const QUrl& directory, const QString& name, QSizeF size, ToolFixture& tools)
{
    VideoEditModel model(tools.services.editor);
    NativeToolsPreview::write(std::make_unique<VideoEditView>(model, true, tools.appearance.get()), size, name,
                              directory, tools.scheme);
}

void writeClipboard(const QUrl& directory, const QString& name, QSizeF size, ClipboardManagerService& service,
                    std::optional<QUuid> selected, ToolFixture& tools)
{
    ClipboardManagerViewEnvironment environment;
    environment.appearance = tools.appearance.get();
    NativeToolsPreview::write(std::make_unique<ClipboardManagerView>(service, selected, environment), size, name,
                              directory, tools.scheme);
}

// The notch fixture: a preview store, a presentation and the notch
// preferences, with the privacy registry the surface follows.
struct NotchFixture {
    explicit NotchFixture(const NativeToolRenderServices& services)
        : store(true, std::nullopt, services.store)
        , preferences(services.notchPreferences ? services.notchPreferences : &ownPreferences)
    {
    }

    DockStore store;
    RecorderServices recorder{*store.defaults()};
    // The notch's clipboard tab over an inert history (off, nothing saved).
    ClipboardManagerService clipboard;
    // Nothing plays.
    NowPlayingService nowPlaying;
    MemoryUserDefaults ownDefaults;
    NotchPreferences ownPreferences{&ownDefaults};
    NotchPreferences* preferences;
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    NotchPresentation presentation;
    std::unique_ptr<MemorySystemAppearance> appearance = appearanceOf(NativeColorScheme::dark);

    void write(const QUrl& directory, const QString& name, bool expanded)
    {
        NativeToolsPreview::configure(presentation, expanded);
        auto surface = std::make_unique<NotchSurface>(store, recorder, clipboard, presentation, *preferences, privacy, [] {},
                                                      nullptr, [] {}, nullptr,
                                                      withSessionServices(store, WidgetServices{nullptr, &nowPlaying}));
        surface->setAppearance(appearance.get());
        // On the synthetic screen's housing, which the resting notch leaves
        // its body to.
        NativeToolsPreview::write(NativeToolsPreview::overHousing(hitTestingOff(std::move(surface))),
                                  presentation.size(), name, directory, NativeColorScheme::dark);
    }
};

// Table A's rows 3 to 6: four tools in their empty or idle state, dark.
void writeEmptyTools(const QUrl& directory, const NativeToolRenderServices& services)
{
    ToolFixture tools{services, NativeColorScheme::dark};
    writeOCR(directory, QStringLiteral("ocr-empty"), QSizeF(800, 560), NativeColorScheme::dark, true, false, true,
             *tools.appearance);
    {
        RecordingSession session;
        VideoEditModel editor(services.editor);
        MemoryUserDefaults optionsDefaults;
        RecordingOptions ownOptions(optionsDefaults);
        // The recorder prefers light although the picture is dark.
        const std::unique_ptr<MemorySystemAppearance> light = appearanceOf(NativeColorScheme::light);
        RecorderWindowServices views;
        views.session = &session;
        views.options = services.options ? services.options : &ownOptions;
        views.editor = &editor;
        views.appearance = light.get();
        auto view = std::make_unique<RecorderView>(views);
        view->setPalette(AppearancePalette::palette(false));
        view->setAutoFillBackground(true);
        NativeToolsPreview::write(hitTestingOff(std::move(view)), QSizeF(400, 560), QStringLiteral("recorder-idle"),
                                  directory, NativeColorScheme::dark);
    }
    writeLocalUtilities(directory, QStringLiteral("local-utilities-empty"), QSizeF(700, 720), tools, true);
    writePDF(directory, QStringLiteral("pdf-empty"), QSizeF(360, 430), tools, true);
}

void writeNotchClipboard(const QUrl& directory)
{
    ClipboardManagerService service(ClipboardManagerPreviewFixture::items());
    const std::unique_ptr<MemorySystemAppearance> appearance = appearanceOf(NativeColorScheme::dark);
    NotchClipboardContentEnvironment environment;
    environment.appearance = appearance.get();
    auto* content = new NotchClipboardContent(service, false, {}, [] {}, [] {}, environment);
    content->setFixedSize(384, 164);
    auto frame = inset(content, 24, QColor(Qt::black));
    NativeToolsPreview::write(std::move(frame), QSizeF(432, 212), QStringLiteral("notch-clipboard"), directory,
                              NativeColorScheme::dark);
}

// Table C's rows 1 to 5 in one scheme.
void writePass(const QUrl& directory, NativeColorScheme scheme, const QString& label,
               const NativeToolRenderServices& services)
{
    ToolFixture tools{services, scheme};
    {
        ClipboardManagerService service(ClipboardManagerPreviewFixture::items());
        writeClipboard(directory, QStringLiteral("clipboard-") + label, QSizeF(800, 550), service, std::nullopt, tools);
    }
    writePDF(directory, QStringLiteral("pdf-") + label, QSizeF(680, 550), tools, false);
    writeOCR(directory, QStringLiteral("ocr-") + label, QSizeF(800, 560), scheme, true, false, false,
             *tools.appearance);
    writeVideoEdit(directory, QStringLiteral("editor-") + label, QSizeF(960, 640), tools);
    writeLocalUtilities(directory, QStringLiteral("utilities-") + label, QSizeF(700, 620), tools, false);
}

} // namespace

QString NativeToolsPreview::sampleScript()
{
    return QStringList{QStringLiteral("Good morning, everyone."),
                       QStringLiteral("Today I\u2019d like to walk you through what we\u2019ve been working on, and what "
                                      "comes next."),
                       QStringLiteral("We started with one simple question: how can we make everyday work feel a "
                                      "little easier?"),
                       QStringLiteral("Let me show you.")}
        .join(QStringLiteral("\n\n"));
}

QString NativeToolsPreview::sampleRecognisedText()
{
    return QStringList{QStringLiteral("A calmer desktop"), QStringLiteral("Everything you need, close at hand."),
                       QStringLiteral("Arrange your tools around the way you work.")}
        .join(QStringLiteral("\n\n"));
}

bool NativeToolsPreview::printLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

QString NativeToolsPreview::label(NativeColorScheme scheme)
{
    return scheme == NativeColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
}

void NativeToolsPreview::createFolder(const QUrl& directory)
{
    const QString path = directory.toLocalFile();
    if (path.isEmpty())
        throw NativeToolsPreviewError::fileSystem(QStringLiteral("The folder \u201c%1\u201d is not a local folder.")
                                                      .arg(directory.toString()));
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        throw NativeToolsPreviewError::fileSystem(
            QStringLiteral("The folder \u201c%1\u201d could not be made: a file of that name is in the way.").arg(path));
    if (!QDir().mkpath(path))
        throw NativeToolsPreviewError::fileSystem(QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(path));
}

void NativeToolsPreview::renderScript(const QUrl& directory, const NativeToolRenderServices& services)
{
    createFolder(directory);
    // The run's own preferences domain: new, so every model starts from its
    // defaults, and dropped with the run, so nothing of it stays.
    MemoryUserDefaults domain;
    TeleprompterModel model(domain);
    model.setScript(sampleScript());
    ScriptModelStore models(domain, QSet<ScriptModelTier>{});
    ScriptModelStore& readingModels = services.scriptModels ? *services.scriptModels : models;
    const std::unique_ptr<MemorySystemAppearance> appearance = appearanceOf(NativeColorScheme::dark);
    const auto write = [&](std::unique_ptr<QWidget> view, QSizeF size, const QString& name) {
        NativeToolsPreview::write(std::move(view), size, name, directory, NativeColorScheme::dark);
    };
    write(std::make_unique<TeleprompterEditorView>(model, models, *appearance, false, [] {}, [] {}), QSizeF(880, 740),
          QStringLiteral("script-editor"));
    write(std::make_unique<TeleprompterEditorView>(model, models, *appearance, false, [] {}, [] {}), QSizeF(760, 580),
          QStringLiteral("script-editor-compact"));
    write(inset(new ScriptModelPicker(models, ScriptReaderStyle::accent()), 24, ScriptReaderStyle::canvas()),
          QSizeF(690, 460), QStringLiteral("script-models"));
    write(disabled(inset(new TeleprompterReadingView(model, readingModels, *appearance, {}), 16)), QSizeF(392, 230),
          QStringLiteral("script-sample"));
    write(std::make_unique<ScriptReadingOptions>(model, *appearance), QSizeF(310, 400),
          QStringLiteral("script-options"));
}

void NativeToolsPreview::renderWorkspaces(const QUrl& directory, NativeColorScheme scheme, const QString& label,
                                          const NativeToolRenderServices& services)
{
    ToolFixture tools{services, scheme};
    {
        DockStore store(true, std::nullopt, services.store);
        // The pages draw from the utility services over the store.
        const DockUtilityServices utilities(store, services.utilities);
        const WidgetServices faces = withUtilityServices(utilities, withSessionServices(store));
        SettingsNavigation navigation;
        navigation.select(SettingsPage::appearance, SettingsSurface::dock);
        MemoryUserDefaults ownDefaults;
        UserDefaults& defaults = services.defaults ? *services.defaults : ownDefaults;
        const SettingsPageRegistry ownPages;
        const SettingsPageRegistry& pages = services.pages ? *services.pages : ownPages;
        write(std::make_unique<EditorView>(store, navigation, true, defaults, pages, nullptr, faces), QSizeF(1040, 680),
              QStringLiteral("settings-") + label, directory, scheme);
        write(std::make_unique<EditorView>(store, navigation, false, defaults, pages, nullptr, faces), QSizeF(720, 560),
              QStringLiteral("settings-compact-") + label, directory, scheme);
    }
    {
        ClipboardManagerService service(ClipboardManagerPreviewFixture::items());
        std::optional<QUuid> selected;
        for (const ClipboardManagerItem& item : service.items()) {
            if (item.kind == ClipboardManagerKind::text) {
                selected = item.id;
                break;
            }
        }
        for (int width : {520, 1000})
            writeClipboard(directory, QStringLiteral("clipboard-detail-%1-").arg(width) + label, QSizeF(width, 550),
                           service, selected, tools);
    }
    writeOCR(directory, QStringLiteral("ocr-focus-") + label, QSizeF(540, 460), scheme, false, true, false,
             *tools.appearance);
    writeVideoEdit(directory, QStringLiteral("editor-inspector-") + label, QSizeF(960, 640), tools);
    writeVideoEdit(directory, QStringLiteral("editor-compact-") + label, QSizeF(640, 480), tools);
    writeLocalUtilities(directory, QStringLiteral("utilities-wide-") + label, QSizeF(900, 620), tools, false);
    {
        FileConversionModel model;
        write(std::make_unique<FileConversionPanel>(&model, true, *tools.appearance), QSizeF(364, 480),
              QStringLiteral("converter-") + label, directory, scheme);
    }
}

bool NativeToolsPreview::render(const QUrl& directory, const NativeToolRenderServices& services)
{
    const auto print = services.print ? services.print : [](const QString& line) { return printLine(stdout, line); };
    const auto printError =
        services.printError ? services.printError : [](const QString& line) { return printLine(stderr, line); };
    try {
        createFolder(directory);
        NativeNotchComponentPreview::render(directory, services.store);
        {
            NotchFixture notch(services);
            notch.write(directory, QStringLiteral("notch-expanded"), true);
            notch.write(directory, QStringLiteral("notch-compact"), false);
        }
        writeEmptyTools(directory, services);
        renderScript(directory, services);
        writeNotchClipboard(directory);
        for (NativeColorScheme scheme : {NativeColorScheme::light, NativeColorScheme::dark}) {
            writePass(directory, scheme, label(scheme), services);
            renderWorkspaces(directory, scheme, label(scheme), services);
        }
    } catch (const NativeToolsPreviewError& error) {
        printError(failedPrefix + error.localizedDescription());
        return false;
    }
    return print(savedLine);
}

} // namespace pierlane
