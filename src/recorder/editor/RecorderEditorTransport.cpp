/*
 * Lays out the editor's bar and ties it to the model in both directions. Buttons, menu items, the
 * volume slider and the space bar call the model directly and change no display themselves; the
 * model's changed signal then leads to refresh, which rewrites the readouts, the play symbol, the
 * slider and the enabled state. Colours take a separate path: a restyle step runs once during
 * construction and again whenever the appearance settings change, since icons and the style sheet
 * have their colours baked in.
 */
#include "recorder/editor/RecorderEditorTransport.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/kit/RecorderIconButton.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace pierlane {

// The round play/pause button: the symbol in the canvas colour on a circle
// of the primary colour, "play.fill" a point right of centre so that the
// triangle looks centred.
class RecorderEditorTransport::PlayButton : public QAbstractButton {
public:
    PlayButton(SystemAppearance& appearance, QWidget* parent)
        : QAbstractButton(parent)
        , m_appearance(appearance)
    {
        setObjectName(QStringLiteral("recorder.play"));
        setFixedSize(30, 30);
        // Tab reaches the button, but a click does not move the focus to it, so clicking play
        // leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
    }

    // Symbol and offset both derive from m_playing, so painting and the bar's playSymbol and
    // playSymbolOffset cannot disagree.
    QString symbol() const { return m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }
    int offset() const { return m_playing ? 0 : 1; }

    // The accessible name tells what a press will do, so it is "Pause" while playing. The base
    // class knows nothing of m_playing, hence the explicit update to repaint.
    void setPlaying(bool playing)
    {
        m_playing = playing;
        setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = m_appearance.dark();
        QColor disc = WidgetStyle::primary(dark);
        QColor ink = RecorderStyle::canvas().resolve(dark);
        // Halving the existing alpha dims both colours and keeps any translucency they had: 1
        // becomes 0.5, and 0.8 becomes 0.4. Disabling the whole bar disables this button too, so
        // it is drawn this way while the model is busy or empty.
        if (!isEnabled()) {
            disc.setAlphaF(disc.alphaF() * 0.5f);
            ink.setAlphaF(ink.alphaF() * 0.5f);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(rect()));
        // Only the symbol's rectangle is shifted by the offset; the circle stays centred in the
        // widget.
        SymbolCatalog::paint(p, QRectF(rect()).translated(offset(), 0), symbol(), 14, ink);
    }

private:
    SystemAppearance& m_appearance;
    bool m_playing = false;
};

namespace {

// These buttons carry no text, so the help string serves both as tooltip and as the name read by
// assistive technology. The icon is left unset here because it depends on the appearance; the
// restyle step in the constructor supplies it.
QToolButton* plainButton(QWidget* parent, const QString& help, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setIconSize(QSize(14, 14));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* readout(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The system font's figures are of equal width, so a running playhead
    // does not make the text jitter.
    label->setFont(NativeTypography::systemFont(10));
    return label;
}

} // namespace

// Order matters below: the menu must exist before addItem, the items before the first restyle that
// gives them icons, and every widget before the first refresh, which touches them without checking
// for null.
RecorderEditorTransport::RecorderEditorTransport(VideoEditModel& model, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("recorder.transport"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);

    m_addLayer = new QToolButton(this);
    m_addLayer->setObjectName(QStringLiteral("recorder.addLayer"));
    m_addLayer->setText(QStringLiteral("Add Layer"));
    m_addLayer->setAccessibleName(QStringLiteral("Add Layer"));
    m_addLayer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A press opens the menu at once; the button has no action of its own.
    m_addLayer->setPopupMode(QToolButton::InstantPopup);
    m_addLayer->setFont(RecorderStyle::caption());
    m_addLayer->setFixedHeight(28);
    m_addLayer->setIconSize(QSize(11, 11));
    m_menu = new QMenu(m_addLayer);
    m_menu->setObjectName(QStringLiteral("recorder.addLayer.menu"));
    m_addLayer->setMenu(m_menu);
    using Purpose = VideoEditModel::MediaPurpose;
    using Kind = RecorderAnnotation::Kind;
    addItem(QStringLiteral("Video scene\u2026"), QStringLiteral("film"), [this] { m_model.chooseMedia(Purpose::scene); });
    addItem(QStringLiteral("Zoom region"), QStringLiteral("plus.magnifyingglass"), [this] { m_model.addZoomRegion(); });
    addItem(QStringLiteral("Text"), QStringLiteral("textformat"), [this] { m_model.addAnnotation(Kind::text); });
    addItem(QStringLiteral("Arrow"), QStringLiteral("arrow.up.right"), [this] { m_model.addAnnotation(Kind::arrow); });
    addItem(QStringLiteral("Rectangle"), QStringLiteral("rectangle"),
            [this] { m_model.addAnnotation(Kind::rectangle); });
    addItem(QStringLiteral("Ellipse"), QStringLiteral("circle"), [this] { m_model.addAnnotation(Kind::ellipse); });
    addItem(QStringLiteral("Image\u2026"), QStringLiteral("photo"), [this] { m_model.chooseMedia(Purpose::annotation); });
    m_menu->addSeparator();
    addItem(QStringLiteral("Audio track\u2026"), QStringLiteral("waveform"), [this] { m_model.chooseMedia(Purpose::audio); });
    addItem(QStringLiteral("Webcam video\u2026"), QStringLiteral("camera"), [this] { m_model.chooseMedia(Purpose::webcam); });
    addItem(QStringLiteral("Caption"), QStringLiteral("captions.bubble"), [this] { m_model.addCaption(); });
    row->addWidget(m_addLayer);

    m_split = new RecorderIconButton(m_appearance, QStringLiteral("Split scene at playhead"), QStringLiteral("scissors"),
                                     false, [this] { m_model.splitScene(); }, this);
    m_split->setObjectName(QStringLiteral("recorder.transport.split"));
    row->addWidget(m_split);
    row->addStretch(1);

    m_playhead = readout(this, "recorder.transport.playhead");
    row->addWidget(m_playhead);
    m_start = plainButton(this, QStringLiteral("Go to start"), "recorder.transport.start");
    // The start meant here is the start of the export trim, not zero: with a trim from 2 to 9
    // seconds this seeks to 2, and the end button below seeks to 9. Both read the trim at the
    // click.
    connect(m_start, &QToolButton::clicked, this, [this] { m_model.seek(m_model.trimStart(), false); });
    row->addWidget(m_start);
    m_play = new PlayButton(m_appearance, this);
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_model.togglePlayback(); });
    row->addWidget(m_play);
    m_end = plainButton(this, QStringLiteral("Go to end"), "recorder.transport.end");
    connect(m_end, &QToolButton::clicked, this, [this] { m_model.seek(m_model.trimEnd(), false); });
    row->addWidget(m_end);
    m_length = readout(this, "recorder.transport.length");
    row->addWidget(m_length);
    row->addStretch(1);

    auto* speaker = new QLabel(this);
    speaker->setObjectName(QStringLiteral("recorder.transport.speaker"));
    row->addWidget(speaker);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("recorder.transport.volume"));
    m_volume->setAccessibleName(QStringLiteral("Preview volume"));
    // The slider works in whole steps while the model takes a fraction from 0 to 1. The cast to
    // double below matters: dividing two integers would give 0 for every position short of the
    // last.
    m_volume->setRange(0, volumeSteps);
    m_volume->setFixedWidth(64);
    m_volume->setFocusPolicy(Qt::TabFocus);
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int position) { m_model.setPlayerVolume(double(position) / volumeSteps); });
    row->addWidget(m_volume);

    // The space bar with no modifier keys anywhere in the editor's window
    // plays or pauses; a text field that takes the space keeps it.
    m_space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    m_space->setContext(Qt::WindowShortcut);
    connect(m_space, &QShortcut::activated, this, [this] {
        if (isEnabled())
            m_model.togglePlayback();
    });

    // `speaker` is captured by value because it is a local pointer with no member to reach it by;
    // the label itself is a child of the bar and lives as long as it does.
    const auto restyle = [this, speaker] {
        const bool dark = m_appearance.dark();
        const QColor secondary = WidgetStyle::secondary(dark);
        const QColor primary = WidgetStyle::primary(dark);
        // Starts from the bar's own palette and changes just the text colour, so the readouts keep
        // the other roles.
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, secondary);
        m_playhead->setPalette(palette);
        m_length->setPalette(palette);
        speaker->setPixmap(SymbolCatalog::pixmap(QStringLiteral("speaker.wave.2"), 11, secondary, devicePixelRatioF()));
        m_start->setIcon(SymbolCatalog::icon(QStringLiteral("backward.end.fill"), primary, 14));
        m_end->setIcon(SymbolCatalog::icon(QStringLiteral("forward.end.fill"), primary, 14));
        m_addLayer->setIcon(SymbolCatalog::icon(QStringLiteral("plus"), primary, 11));
        // HexArgb keeps the alpha in the colour text, which the plain form of name() would drop.
        // The radius of 14 is half the button's fixed height of 28 and gives fully round ends.
        // Hiding the menu indicator leaves only the plus icon and the text.
        m_addLayer->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                                 " padding: 0 8px; } QToolButton::menu-indicator { image: none; width: 0; }")
                                      .arg(RecorderStyle::raised().resolve(dark).name(QColor::HexArgb), primary.name(QColor::HexArgb)));
        // Each item's symbol name comes from the data that addItem stored. Separators have none
        // and are skipped.
        const QList<QAction*> actions = m_menu->actions();
        for (QAction* action : actions)
            if (!action->isSeparator())
                action->setIcon(SymbolCatalog::menuIcon(action->data().toString(), m_menu->palette(), 16));
    };
    restyle();
    // This signal brings later changes only, which is why restyle is also called directly just
    // above.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, restyle);
    connect(&m_model, &VideoEditModel::changed, this, &RecorderEditorTransport::refresh);
    refresh();
}

RecorderEditorTransport::~RecorderEditorTransport() = default;

// Defined here because PlayButton is complete only in this file, and the compiler must know its
// base class to convert the pointer.
QAbstractButton* RecorderEditorTransport::playButton() const
{
    return m_play;
}

QString RecorderEditorTransport::playSymbol() const
{
    return m_play->symbol();
}

int RecorderEditorTransport::playSymbolOffset() const
{
    return m_play->offset();
}

// The symbol name is stored on the item instead of an icon, so the icon can be redrawn for each
// appearance. An item added after the constructor's restyle would have no icon until the
// appearance next changes. Items appear in the menu in the order of the calls.
QAction* RecorderEditorTransport::addItem(const QString& title, const QString& symbol, std::function<void()> action)
{
    QAction* item = m_menu->addAction(title);
    item->setData(symbol);
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

// Reads everything afresh from the model, so it can run at any time and any number of times. The
// constructor calls it once, and after that each changed signal does.
void RecorderEditorTransport::refresh()
{
    // Nothing loaded is an exact 0.
    const bool disabled = m_model.isBusy() || m_model.duration() == 0;
    setEnabled(!disabled);
    // A shortcut is no widget and has an enabled state of its own, so it is switched together with
    // the bar.
    m_space->setEnabled(!disabled);
    m_playhead->setText(RecorderStyle::timecode(m_model.playhead()));
    m_length->setText(RecorderStyle::timecode(m_model.duration()));
    m_play->setPlaying(m_model.isPlaying());
    // While the user holds the handle its position is theirs, and moving it from here would pull
    // it from under the pointer.
    if (!m_volume->isSliderDown()) {
        // Without the blocker, setValue would emit valueChanged and write the rounded position
        // back to the model. With 100 steps, for example, a stored volume of 0.333 shows at 33 and
        // would come back as 0.33.
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(int(std::lround(m_model.playerVolume() * volumeSteps)));
    }
}

} // namespace pierlane
