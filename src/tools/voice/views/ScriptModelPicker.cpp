/*
 * Shows the offered voice models as a row of cards and lets the user download, choose or remove
 * one. The widgets for every state of a card are made once, in build() and buildCard(); refresh()
 * then decides which of them are visible. Control runs in a circle: a click only calls the model
 * store, the store's change signals call refresh(), and refresh() reads the store afresh. The
 * picker therefore keeps no copy of what is installed, selected or downloading.
 */
#include "tools/voice/views/ScriptModelPicker.h"

#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptModelStore.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QString roleLine(ScriptModelTier tier)
{
    // A tier without a case gets an empty line. A new tier needs an entry here as well as in
    // descriptionOf() and modelWord(), or its card has gaps.
    switch (tier) {
    case ScriptModelTier::good:
        return QStringLiteral("Lightest");
    case ScriptModelTier::better:
        return QStringLiteral("Recommended");
    case ScriptModelTier::best:
        return QStringLiteral("Most accurate");
    }
    return {};
}

QString descriptionOf(ScriptModelTier tier)
{
    switch (tier) {
    case ScriptModelTier::good:
        return QStringLiteral("Smallest download. Great for clear speech in a quiet room.");
    case ScriptModelTier::better:
        return QStringLiteral("More accurate with everyday speech. Our pick for meetings.");
    case ScriptModelTier::best:
        return QStringLiteral("Highest recognition accuracy. More memory and processing.");
    }
    return {};
}

// The tier's model as the family names it: the better tier is the speech
// package's US English model; the others are sizes of their own.
QString modelWord(ScriptModelTier tier)
{
    switch (tier) {
    case ScriptModelTier::good:
        return QStringLiteral("Tiny");
    case ScriptModelTier::better:
        return QStringLiteral("US English");
    case ScriptModelTier::best:
        return QStringLiteral("Medium");
    }
    return {};
}

// The header's second line, true to the number of models offered.
QString offeredLine(qsizetype count)
{
    // The first sentence speaks of three and names Better, so it fits only while the better tier
    // is among them. A count of one, and also of none, gets the last sentence.
    if (count >= 3)
        return QStringLiteral("All three follow your voice offline. Better is our everyday recommendation.");
    if (count == 2)
        return QStringLiteral("Both follow your voice offline.");
    return QStringLiteral("It follows your voice offline.");
}

QFont sized(double points, QFont::Weight weight = QFont::Normal)
{
    // Starts from the application's default font, so the family stays the one in use and only size
    // and weight change.
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text, double points, const QColor& color, QWidget* parent,
              QFont::Weight weight = QFont::Normal)
{
    auto* item = new QLabel(text, parent);
    item->setFont(sized(points, weight));
    // QLabel draws its text in the WindowText colour. Once set here it stays as given, also when
    // the application's palette changes later.
    QPalette palette = item->palette();
    palette.setColor(QPalette::WindowText, color);
    item->setPalette(palette);
    return item;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A card's frame: a rounded panel with a border inside its edge.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Both colours are set by refresh(), which build() calls before the card can be painted. There
    // is no setter, so whoever changes them must call update() as well.
    QColor fill;
    QColor border;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A line one unit wide is centred on its path. Moved in by half a unit, the border of a
        // card 200 wide runs from 0.5 to 199.5 and fills the outermost pixels; on the bare edge
        // half of it would be cut off.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(bounds, 12, 12);
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
};

} // namespace

ScriptModelPicker::Colors ScriptModelPicker::defaultColors()
{
    // Filled by position: secondary text, panel, border, warning.
    return Colors{DeskToolStyle::secondary(), DeskToolStyle::raised(), DeskToolStyle::separator(),
                  DeskToolStyle::warning()};
}

// For a host without a SystemAppearance of its own: the picker makes one and keeps it as a member,
// so that the object handed to the buttons does not end with the constructor. The store is held by
// reference and used by later clicks, so it must outlive the picker.
ScriptModelPicker::ScriptModelPicker(ScriptModelStore& models, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_models(models), m_accent(accent), m_colors(defaultColors()),
      m_ownAppearance(std::make_unique<MemorySystemAppearance>())
{
    build(*m_ownAppearance);
}

ScriptModelPicker::ScriptModelPicker(ScriptModelStore& models, const QColor& accent, const Colors& colors,
                                     SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent), m_models(models), m_accent(accent), m_colors(colors)
{
    build(appearance);
}

// Defined here, where the type behind m_ownAppearance is complete, which std::unique_ptr needs in
// order to delete it.
ScriptModelPicker::~ScriptModelPicker() = default;

// Runs once, from either constructor. The hint, the cards and the error line must exist before the
// closing refresh(), which uses them without testing for null.
void ScriptModelPicker::build(SystemAppearance& appearance)
{
    setObjectName(QStringLiteral("PierLane.Script.ModelPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);

    auto* header = new QVBoxLayout;
    header->setSpacing(7);
    header->addWidget(label(QStringLiteral("Choose how closely it listens."), 22, palette().color(QPalette::WindowText),
                            this, QFont::DemiBold));
    header->addWidget(label(offeredLine(m_models.offered().size()), 12, m_colors.secondary, this));
    // Without a model host the package is where the model comes from: while
    // it is not installed either, that is said at the top, where the sheet
    // shows it without scrolling.
    m_packageHint = label(QStringLiteral("The voice model comes with the %1 package. Install it, then press "
                                         "Download.")
                              .arg(ScriptModelSecurity::modelPackage),
                          12, m_colors.warning, this);
    m_packageHint->setWordWrap(true);
    m_packageHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(m_packageHint);
    layout->addLayout(header);

    // Only the tiers with a model of their own are offered.
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (ScriptModelTier tier : m_models.offered()) {
        // The tier's numeric value is the index. Entries of tiers that are not offered are left
        // unfilled, so refresh() walks offered() too and relies on it naming no tier that was
        // absent here.
        m_cards[size_t(tier)] = buildCard(tier, appearance);
        // Equal stretch gives the cards the same share of the width; the top alignment lets each
        // keep its own height.
        cards->addWidget(m_cards[size_t(tier)].frame, 1, Qt::AlignTop);
    }
    layout->addLayout(cards);

    m_error = label(QString(), 12, m_colors.warning, this);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    facts->addStretch();
    for (const char* fact : {"On this computer", "English", "Remove anytime"})
        facts->addWidget(label(QString::fromUtf8(fact), 11, m_colors.secondary, this));
    facts->addStretch();
    layout->addLayout(facts);
    layout->addWidget(label(QStringLiteral("Nothing downloads until you choose. Model sizes are separate from the app."),
                            11, m_colors.secondary, this));

    // One slot serves six signals because it rereads the whole state, so the order in which the
    // store sends them does not matter. The list works only while the signals share one signature.
    for (auto signal : {&ScriptModelStore::selectedChanged, &ScriptModelStore::installedChanged,
                        &ScriptModelStore::downloadingChanged, &ScriptModelStore::progressChanged,
                        &ScriptModelStore::statusChanged, &ScriptModelStore::errorChanged})
        connect(&m_models, signal, this, &ScriptModelPicker::refresh);
    // Sets the visibility, frame colours and button texts that building left open.
    refresh();
}

// Makes the widgets of one card and returns bare pointers to them; the Qt parents own them.
// Nothing is hidden here, so a card is not fit to be seen until refresh() has run.
ScriptModelPicker::Card ScriptModelPicker::buildCard(ScriptModelTier tier, SystemAppearance& appearance)
{
    Card card;
    auto* frame = new CardFrame(this);
    card.frame = frame;
    // The tier's raw value as object name lets findChild() tell the cards apart.
    frame->setObjectName(ScriptModelTiers::rawValue(tier));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    const QString name = ScriptModelTiers::displayName(tier);
    auto* top = new QHBoxLayout;
    card.heading = label(name, 16, palette().color(QPalette::WindowText), frame, QFont::DemiBold);
    card.check = label(QStringLiteral("✓"), 14, m_accent, frame);
    top->addWidget(card.heading);
    top->addStretch();
    top->addWidget(card.check);
    column->addLayout(top);

    // The better tier alone has its role line in the accent colour, in step with the style flag of
    // its button below.
    card.role = label(roleLine(tier), 10, tier == ScriptModelTier::better ? m_accent : m_colors.secondary, frame,
                      QFont::Medium);
    column->addSpacing(5);
    column->addWidget(card.role);
    card.size = label(ScriptModelTiers::sizeLabel(tier), 27, palette().color(QPalette::WindowText), frame,
                      QFont::Medium);
    column->addSpacing(18);
    column->addWidget(card.size);
    card.description = label(descriptionOf(tier), 12, m_colors.secondary, frame);
    card.description->setWordWrap(true);
    card.description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // At least the box's 66 points, and as tall as the wrapped text needs:
    // a fixed height cut the last lines off in narrow cards.
    card.description->setMinimumHeight(66);
    column->addSpacing(10);
    column->addWidget(card.description);
    card.technical = label(familyName + QLatin1Char(' ') + modelWord(tier), 10, m_colors.secondary, frame);
    column->addSpacing(12);
    column->addWidget(card.technical);
    column->addSpacing(14);

    // The action area: progress, ready, or the button.
    auto* action = new QWidget(frame);
    // The fixed height keeps the card from changing size when progress, the ready label and the
    // button take turns. The bottom line does the same with its 24.
    action->setFixedHeight(32);
    auto* actionLayout = new QVBoxLayout(action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(6);
    card.progress = new QProgressBar(action);
    // Thousandths rather than percent, matched by the factor in refresh(); the two must change
    // together.
    card.progress->setRange(0, 1000);
    card.progress->setTextVisible(false);
    // The bar shows no text, so this name is what tells a screen reader which download it belongs
    // to.
    card.progress->setAccessibleName(name + QStringLiteral(" download"));
    card.status = label(QString(), 9, m_colors.secondary, action);
    card.ready = label(QStringLiteral("Ready to read"), 12, m_accent, action, QFont::DemiBold);
    card.ready->setAlignment(Qt::AlignCenter);
    // A label leaves its background unpainted by default. Without this the tint set in the palette
    // below would not show.
    card.ready->setAutoFillBackground(true);
    {
        QPalette p = card.ready->palette();
        p.setColor(QPalette::Window, withAlpha(m_accent, 0.08));
        card.ready->setPalette(p);
    }
    card.action = new DeskToolActionButton(appearance, QStringLiteral("Download"),
                                           DeskToolActionStyle{tier == ScriptModelTier::better}, action);
    actionLayout->addWidget(card.progress);
    actionLayout->addWidget(card.status);
    actionLayout->addWidget(card.ready);
    actionLayout->addWidget(card.action);
    column->addWidget(action);
    // What is installed is looked up at the click, not when the card is built, because the same
    // button first offers the download and later the choice of the model.
    connect(card.action, &QAbstractButton::clicked, this, [this, tier] {
        if (m_models.installed().contains(tier))
            m_models.select(tier);
        else
            m_models.download(tier);
    });

    // The bottom line.
    auto* bottom = new QWidget(frame);
    bottom->setFixedHeight(24);
    auto* bottomLayout = new QHBoxLayout(bottom);
    // The row holds three items of which refresh() shows exactly one: cancel while this tier
    // loads, otherwise the manage button if it is installed, otherwise the one-time note. The
    // stretches at both ends keep that one centred.
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    card.cancel = new QPushButton(QStringLiteral("Cancel download"), bottom);
    card.cancel->setFlat(true);
    card.cancel->setFont(sized(10));
    // No tier is passed: the store names at most one download at a time, and this button is
    // visible only on that tier's card.
    connect(card.cancel, &QPushButton::clicked, this, [this] { m_models.cancel(); });
    card.manage = new QToolButton(bottom);
    card.manage->setText(QStringLiteral("Installed · Manage"));
    card.manage->setAutoRaise(true);
    card.manage->setFont(sized(10));
    // A click opens the menu directly, as the button has no action of its own.
    card.manage->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(card.manage);
    QAction* remove = menu->addAction(QStringLiteral("Remove ") + name + QStringLiteral(" model (")
                                      + ScriptModelTiers::sizeLabel(tier) + QLatin1Char(')'));
    // Choosing the entry calls remove() at once, with no question in between.
    connect(remove, &QAction::triggered, this, [this, tier] { m_models.remove(tier); });
    card.manage->setMenu(menu);
    card.oneTime = label(QStringLiteral("One-time download"), 10, m_colors.secondary, bottom);
    bottomLayout->addWidget(card.cancel);
    bottomLayout->addWidget(card.manage);
    bottomLayout->addWidget(card.oneTime);
    bottomLayout->addStretch();
    column->addSpacing(5);
    column->addWidget(bottom);
    column->addStretch();
    return card;
}

// Brings the whole picker in line with the store and may be called at will. Say good is installed
// and selected while better downloads: good shows the check mark, the ready label and a disabled
// manage button, better shows progress and cancel, and best shows a disabled Download with the
// one-time note.
void ScriptModelPicker::refresh()
{
    const bool anyDownload = m_models.downloading().has_value();
    // An offered model that is not installed and has nowhere to come from.
    bool missing = false;
    for (ScriptModelTier tier : m_models.offered()) {
        Card& card = m_cards[size_t(tier)];
        // One such tier is enough to show the hint, even if another model is already installed.
        missing = missing || (!m_models.installed().contains(tier) && !m_models.hasSource(tier));
        const bool installed = m_models.installed().contains(tier);
        // The selection counts only together with an installed model, so a selected tier that is
        // not installed still offers its download.
        const bool chosen = installed && m_models.selected() == tier;
        // With no download running the optional is empty and equals no tier.
        const bool loading = m_models.downloading() == tier;

        card.check->setVisible(chosen && !loading);
        card.progress->setVisible(loading);
        card.status->setVisible(loading);
        card.ready->setVisible(!loading && chosen);
        card.action->setVisible(!loading && !chosen);
        // Progress is a fraction from 0 to 1: 0.4567 becomes 457 of 1000. The other cards get the
        // value too, but their bars are hidden.
        card.progress->setValue(int(std::lround(m_models.progress() * 1000)));
        card.status->setText(m_models.status());
        card.status->setToolTip(m_models.status());
        card.action->setText(installed ? QStringLiteral("Use model") : QStringLiteral("Download"));
        // While one model downloads, the buttons of the other cards are disabled as well, so no
        // second download can be started from here.
        card.action->setEnabled(!anyDownload);
        card.cancel->setVisible(loading);
        card.manage->setVisible(!loading && installed);
        card.manage->setEnabled(!anyDownload);
        card.oneTime->setVisible(!loading && !installed);

        // The cast holds because buildCard() puts nothing but a CardFrame there. The class has no
        // Q_OBJECT, so qobject_cast is not available for it.
        auto* frame = static_cast<CardFrame*>(card.frame);
        frame->fill = chosen && !loading ? withAlpha(m_accent, 0.04) : m_colors.panel;
        frame->border = chosen && !loading ? withAlpha(m_accent, 0.40) : m_colors.border;
        frame->update();
    }
    m_packageHint->setVisible(missing);
    const std::optional<QString> error = m_models.error();
    // Worked out before the label is changed below, since it compares the old text with the new.
    // An error that stays the same through further signals does not scroll the host again; a
    // different text does. isHidden() reads the label's own setting, so it also works before the
    // picker is on screen.
    const bool appears = error.has_value() && (m_error->isHidden() || m_error->text() != *error);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    // The line sits below the cards: a host that scrolls the picker
    // brings it into view when it appears, or the failure of a download
    // would not be seen.
    if (appears)
        QTimer::singleShot(0, this, [this] { showError(); });
}

// Called through a zero timer, after refresh() has returned and the label has its new text.
void ScriptModelPicker::showError()
{
    // The error may have been cleared between the timer's start and this call.
    if (m_error->isHidden())
        return;
    // Climbs to the nearest scroll area around the picker. A host without one is left as it is.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
            // Carries out a pending layout now. Otherwise the label could still have its old
            // position and size, and the area would scroll to the wrong place.
            if (QWidget* content = scroll->widget(); content && content->layout())
                content->layout()->activate();
            // No extra margin sideways, 12 pixels above and below the line.
            scroll->ensureWidgetVisible(m_error, 0, 12);
            return;
        }
    }
}

} // namespace pierlane
