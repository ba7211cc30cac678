/*
 * Shows the model's captions as cards and writes edits back as a complete set of render options.
 * The fixed controls call the model directly, and its changed signal leads to follow(), which
 * rebuilds the cards when the list of ids differs and otherwise refreshes them in place. Card
 * fields read and write through callbacks that carry a caption id, so an edit to a caption that
 * has since gone finds nothing and changes nothing.
 */
#include "recorder/editing/inspectors/RecorderCaptionInspector.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorCard.h"
#include "recorder/editing/inspectors/RecorderInspectorEditing.h"
#include "recorder/editing/inspectors/RecorderLayerTextField.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editing/inspectors/RecorderNumberField.h"
#include "recorder/editor/kit/RecorderStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pierlane {

namespace {

// Shared by the constructor and follow(), so the button returns to the same title after
// generating.
const QString generateTitle = QStringLiteral("Generate locally");
const QString generatingTitle = QStringLiteral("Generating\u2026");

} // namespace

RecorderCaptionInspector::RecorderCaptionInspector(SystemAppearance& appearance, VideoEditModel& model,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_model(model)
{
    auto* column = inspectorColumn(spacing, this);

    m_locale = new QLineEdit(this);
    m_locale->setPlaceholderText(QStringLiteral("Recognition locale"));
    m_locale->setText(m_model.captionLocale());
    // textEdited reports typing but not setText(), so follow() can update the field without
    // writing the locale back to the model.
    connect(m_locale, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setCaptionLocale(text); });
    column->addWidget(m_locale);

    auto* generateRow = new QHBoxLayout;
    m_generate = borderlessButton(generateTitle, std::nullopt, this);
    connect(m_generate, &QPushButton::clicked, this, [this] { m_model.generateCaptions(); });
    m_cancel = borderlessButton(QStringLiteral("Cancel"), std::nullopt, this);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelCaptions(); });
    generateRow->addWidget(m_generate);
    generateRow->addWidget(m_cancel);
    generateRow->addStretch(1);
    column->addLayout(generateRow);

    column->addWidget(new InspectorNote(
        m_appearance,
        QStringLiteral("Speech recognition starts only when requested. Review the result before exporting."), this));

    auto* fileRow = new QHBoxLayout;
    m_import = borderlessButton(QStringLiteral("Import SRT\u2026"), std::nullopt, this);
    connect(m_import, &QPushButton::clicked, this, [this] { m_model.importCaptions(); });
    m_export = borderlessButton(QStringLiteral("Export SRT\u2026"), std::nullopt, this);
    connect(m_export, &QPushButton::clicked, this, [this] { m_model.exportCaptions(); });
    fileRow->addWidget(m_import);
    fileRow->addWidget(m_export);
    fileRow->addStretch(1);
    column->addLayout(fileRow);

    m_add = borderlessButton(QStringLiteral("Add caption at playhead"), std::nullopt, this);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addCaption(); });
    column->addWidget(m_add, 0, Qt::AlignLeft);

    m_cardColumn = inspectorColumn(spacing);
    column->addLayout(m_cardColumn);
    column->addStretch(1);

    connect(&m_model, &VideoEditModel::changed, this, &RecorderCaptionInspector::follow);
    // Records the shown ids, so the follow() after it finds them equal and goes on to refresh the
    // new cards.
    rebuildCards();
    follow();
}

RecorderCaptionInspector::~RecorderCaptionInspector()
{
    // A time field that has the focus commits when it loses it: never into
    // this tab while it goes.
    for (const Card& card : m_cards) {
        // Child widgets are deleted by the base class after this body, so these pointers still
        // work here.
        card.start->blockSignals(true);
        card.end->blockSignals(true);
    }
}

std::vector<QUuid> RecorderCaptionInspector::captionIDs() const
{
    std::vector<QUuid> ids;
    for (const RecorderCaption& caption : m_model.renderOptions().captions)
        ids.push_back(caption.id);
    return ids;
}

void RecorderCaptionInspector::follow()
{
    // setText() moves the cursor to the end, so text that already matches is left alone while the
    // user types.
    if (m_locale->text() != m_model.captionLocale())
        m_locale->setText(m_model.captionLocale());
    const bool generating = m_model.generatingCaptions();
    m_generate->setText(generating ? generatingTitle : generateTitle);
    m_generate->setEnabled(!generating && m_model.hasAudio());
    m_cancel->setVisible(generating);
    m_export->setEnabled(!m_model.renderOptions().captions.empty());

    // Past this check m_cards and the captions have the same ids in the same order, which lets one
    // index serve both below. A caption whose text or times changed keeps its id and so its card,
    // and a field being edited is not replaced.
    if (captionIDs() != m_shownIDs) {
        rebuildCards();
        return;
    }
    const std::vector<RecorderCaption>& captions = m_model.renderOptions().captions;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i].select->setText(RecorderStyle::timecode(captions[i].start));
        m_cards[i].text->refresh();
        m_cards[i].start->refresh();
        m_cards[i].end->refresh();
    }
}

// Makes a new set of cards and records their ids here instead of in follow(), because the
// constructor calls this directly. Old cards go to retireRows() while m_cards still holds their
// pointers.
void RecorderCaptionInspector::rebuildCards()
{
    std::vector<QWidget*> old;
    for (const Card& card : m_cards)
        old.push_back(card.card);
    retireRows(old);
    m_cards.clear();
    m_shownIDs = captionIDs();

    for (const RecorderCaption& caption : m_model.renderOptions().captions) {
        // Copied into the callbacks below, since a write replaces the model's options and a
        // reference to this caption could dangle.
        const QUuid id = caption.id;
        auto* frame = new RecorderInspectorCard(m_appearance, RecorderInspectorCard::Border::none, this);
        auto* stack = new QVBoxLayout(frame);
        stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        stack->setSpacing(cardSpacing);

        Card card;
        card.id = id;
        card.card = frame;
        card.select = borderlessButton(RecorderStyle::timecode(caption.start), std::nullopt, frame);
        connect(card.select, &QPushButton::clicked, this, [this, id] { select(id); });
        card.text = new RecorderLayerTextField(m_model, QStringLiteral("Caption text"),
                                               {[this, id] { return captionText(id); },
                                                [this, id](const QString& text) { setCaptionText(id, text); }},
                                               RecorderLayerTextField::Lines::many, frame);
        auto* times = new QHBoxLayout;
        // A typed time is one write at its commit: no group to hold.
        card.start = new RecorderNumberField(QStringLiteral("Start"),
                                             {[this, id] { return time(id, true); },
                                              [this, id](double value) { setTime(id, true, value); }},
                                             {}, frame);
        card.end = new RecorderNumberField(QStringLiteral("End"),
                                           {[this, id] { return time(id, false); },
                                            [this, id](double value) { setTime(id, false, value); }},
                                           {}, frame);
        times->addWidget(new QLabel(QStringLiteral("Start"), frame));
        times->addWidget(card.start, 1);
        times->addWidget(new QLabel(QStringLiteral("End"), frame));
        times->addWidget(card.end, 1);
        card.remove = borderlessButton(QStringLiteral("Remove caption"), std::nullopt, frame);
        connect(card.remove, &QPushButton::clicked, this, [this, id] { remove(id); });

        stack->addWidget(card.select, 0, Qt::AlignLeft);
        stack->addWidget(card.text);
        stack->addLayout(times);
        stack->addWidget(card.remove, 0, Qt::AlignLeft);
        m_cardColumn->addWidget(frame);
        m_cards.push_back(card);
    }
}

void RecorderCaptionInspector::select(const QUuid& id)
{
    const std::vector<RecorderCaption>& captions = m_model.renderOptions().captions;
    const auto found = findLayer(captions, id);
    if (found == captions.end())
        return;
    // Taken before the model calls, which may change the captions and leave found pointing at old
    // storage.
    const double start = found->start;
    // Cleared before the new selection is set, so the clear cannot undo it. The seek comes last
    // and does not start playback.
    m_model.clearLayerSelection();
    m_model.setSelectedCaptionID(id);
    m_model.seek(start, false);
}

// Edits a copy of the options and writes it back when something was erased, so a second click on a
// card that is going causes no model change.
void RecorderCaptionInspector::remove(const QUuid& id)
{
    RecorderRenderOptions options = m_model.renderOptions();
    if (eraseLayer(options.captions, id))
        m_model.setRenderOptions(std::move(options));
}

// An unknown id gives an empty string, so a card that outlives its caption still has a value to
// read.
QString RecorderCaptionInspector::captionText(const QUuid& id) const
{
    const std::vector<RecorderCaption>& captions = m_model.renderOptions().captions;
    const auto found = findLayer(captions, id);
    return found == captions.end() ? QString() : found->text;
}

// The size check comes before the options are copied; a text that does not fit leaves the model as
// it was.
void RecorderCaptionInspector::setCaptionText(const QUuid& id, const QString& text)
{
    if (!VideoEditModel::layerTextFits(text))
        return;
    RecorderRenderOptions options = m_model.renderOptions();
    const auto found = findLayer(options.captions, id);
    if (found == options.captions.end())
        return;
    found->text = text;
    m_model.setRenderOptions(std::move(options));
}

double RecorderCaptionInspector::time(const QUuid& id, bool isStart) const
{
    const std::vector<RecorderCaption>& captions = m_model.renderOptions().captions;
    const auto found = findLayer(captions, id);
    if (found == captions.end())
        return 0;
    return isStart ? found->start : found->end;
}

// Leaves the decision to retimed(), which works on a copy of the captions. The model is written
// once with the accepted list, or not at all.
void RecorderCaptionInspector::setTime(const QUuid& id, bool isStart, double value)
{
    std::optional<std::vector<RecorderCaption>> captions =
        retimed(m_model.renderOptions().captions, id, isStart, value, m_model.duration());
    if (!captions)
        return;
    RecorderRenderOptions options = m_model.renderOptions();
    options.captions = std::move(*captions);
    m_model.setRenderOptions(std::move(options));
}

std::optional<std::vector<RecorderCaption>> RecorderCaptionInspector::retimed(
    const std::vector<RecorderCaption>& captions, const QUuid& id, bool isStart, double value, double duration)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::vector<RecorderCaption> changed = captions;
    const auto found = findLayer(changed, id);
    // Both ends of the range are allowed: on a 60 second timeline 0 and 60 pass, 60.1 does not.
    if (found == changed.end() || value < 0 || value > duration)
        return std::nullopt;
    // A caption must keep some length. For one from 2 to 5, a start of 4.9 is accepted and 5
    // refused; an end of 2.1 is accepted and 2 refused. Other captions are not consulted, so two
    // may overlap.
    if (isStart ? !(value < found->end) : !(value > found->start))
        return std::nullopt;
    (isStart ? found->start : found->end) = value;
    return changed;
}

} // namespace pierlane
