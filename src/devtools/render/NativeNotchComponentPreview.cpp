#include "devtools/render/NativeNotchComponentPreview.h"
#include "widgets/AreaWidgetServices.h"

#include "devtools/render/NativeViewBitmap.h"
#include "devtools/stress/NativeToolsPreviewConfigure.h"
#include "music/NowPlayingService.h"
#include "dock/model/NotchPreferences.h"
#include "foundation/AtomicFile.h"
#include "music/NotchAudioFeedback.h"
#include "notch/NotchAccessoryIllustration.h"
#include "notch/NotchAudioFeedbackView.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSurface.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "clipboard/ClipboardManagerService.h"
#include "recorder/capture/RecorderServices.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(opacity));
    return colour;
}

QLabel* studyText(const QString& words, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(words, parent);
    label->setFont(font);
    DeskToolParts::setTextColour(label, colour);
    return label;
}

// The sheet's ground: sRGB white 0.065, opaque.
class Sheet final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0.065f, 0.065f, 0.065f));
    }
};

// One accessory: its illustration over its name, on a faint rounded card.
class AccessoryCard final : public QWidget {
public:
    AccessoryCard(NotchAudioAccessory kind, const QString& name, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(160, 150);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addStretch(1);
        auto* illustration = new NotchAccessoryIllustration(kind, this);
        illustration->setFixedSize(110, 99);
        column->addWidget(illustration, 0, Qt::AlignHCenter);
        column->addWidget(studyText(name, NativeTypography::systemFont(11, QFont::Medium), Qt::white, this), 0,
                          Qt::AlignHCenter);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
        painter.fillPath(card, white(0.035));
        painter.setPen(QPen(white(0.08), 1));
        painter.drawPath(card);
    }
};

struct StudyFixture {
    explicit StudyFixture(const DockStore::Environment& environment)
        : store(true, std::nullopt, environment)
    {
        NativeToolsPreview::configure(presentation, true);
        AppearanceSettings dark;
        dark.dark = true;
        appearance.set(dark);
    }

    // The preferences' own domain, gone with the fixture.
    MemoryUserDefaults defaults;
    NotchPreferences preferences{&defaults};
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    DockStore store;
    RecorderServices recorder{*store.defaults()};
    // The clipboard tab over an inert history (off, nothing saved).
    ClipboardManagerService clipboard;
    // Nothing plays.
    NowPlayingService nowPlaying;
    NotchPresentation presentation;
    MemorySystemAppearance appearance;
};

std::unique_ptr<QWidget> sheet(StudyFixture& fixture)
{
    auto root = std::make_unique<Sheet>();
    root->setObjectName(QStringLiteral("notchComponentStudy.sheet"));
    root->setFixedWidth(int(NativeNotchComponentPreview::sheetSize.width()));
    auto* column = new QVBoxLayout(root.get());
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(26);

    auto* captions = new QHBoxLayout;
    QFont mono = NativeTypography::systemFont(10);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    captions->addWidget(studyText(QStringLiteral("PIERLANE / COMPONENT STUDY"), mono, Qt::white, root.get()));
    captions->addStretch(1);
    captions->addWidget(studyText(QStringLiteral("Native rendering \u00b7 synthetic preview state"),
                             NativeTypography::systemFont(10), WidgetStyle::secondary(true), root.get()));
    column->addLayout(captions);

    auto* surface = new NotchSurface(fixture.store, fixture.recorder, fixture.clipboard, fixture.presentation, fixture.preferences,
                                     fixture.privacy, [] {}, nullptr, [] {}, root.get(),
                                     withSessionServices(fixture.store, WidgetServices{nullptr, &fixture.nowPlaying}));
    surface->setAppearance(&fixture.appearance);
    surface->setFixedSize(fixture.presentation.size().toSize());
    column->addWidget(surface, 0, Qt::AlignHCenter);

    auto* accessories = new QHBoxLayout;
    accessories->setSpacing(44);
    accessories->addStretch(1);
    accessories->addWidget(new AccessoryCard(NotchAudioAccessory::earbuds, QStringLiteral("AirPods"), root.get()));
    accessories->addWidget(new AccessoryCard(NotchAudioAccessory::headphones, QStringLiteral("Headphones"), root.get()));
    accessories->addStretch(1);
    column->addLayout(accessories);

    auto* feedback = new QHBoxLayout;
    feedback->setSpacing(14);
    feedback->addStretch(1);
    for (const NotchAudioFeedback& pill :
         {NotchAudioFeedback{QStringLiteral("AirPods Pro"), QStringLiteral("headphones"), std::nullopt},
          NotchAudioFeedback{QStringLiteral("Volume 65%"), QStringLiteral("speaker.wave.2"), 0.65}}) {
        auto* view = new NotchAudioFeedbackView(pill, 120, root.get());
        view->setFixedHeight(38);
        feedback->addWidget(view);
    }
    feedback->addStretch(1);
    column->addLayout(feedback);

    auto* motto = studyText(QStringLiteral("Hardware-sized at rest. Brief feedback. Tools within reach."),
                       NativeTypography::systemFont(12), WidgetStyle::secondary(true), root.get());
    column->addWidget(motto, 0, Qt::AlignHCenter);
    column->addStretch(1);
    root->resize(NativeNotchComponentPreview::sheetSize.toSize());
    return root;
}

} // namespace

void NativeNotchComponentPreview::render(const QUrl& directory, const DockStore::Environment& environment)
{
    StudyFixture fixture(environment);
    const std::unique_ptr<QWidget> root = sheet(fixture);
    const QImage image = NativeToolsPreview::draw(*root, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    // A study that cannot be drawn is a failure, never a silent success.
    if (image.isNull())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noBitmap);
    const QByteArray png = NativeToolsPreview::encodePNG(image);
    if (png.isEmpty())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noPNGData);
    const FileStatus written = AtomicFile::write(QDir(directory.toLocalFile()).filePath(fileName), png);
    if (!written)
        throw NativeToolsPreviewError::fileSystem(written.error);
}

} // namespace pierlane
