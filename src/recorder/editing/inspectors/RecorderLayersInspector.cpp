/*
 * Builds a row of widgets for each annotation, audio track and zoom region below two buttons and a
 * volume slider. Changes in the model arrive at follow(), which compares the current layer ids
 * with m_shownIDs: when they match it updates the labels and texts in place, otherwise
 * rebuildRows() replaces the rows. Edits go the other way, from a button or field through a lambda
 * holding the layer's id to a method that changes a copy and gives it to the model. The row
 * vectors run parallel to the model's lists, and the id comparison is what keeps indexing by row
 * valid.
 */
#include "recorder/editing/inspectors/RecorderLayersInspector.h"

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorCard.h"
#include "recorder/editing/inspectors/RecorderInspectorEditing.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editing/inspectors/RecorderLayerTextField.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/editor/kit/RecorderValueSlider.h"
#include "widgets/kit/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

} // namespace

RecorderLayersInspector::RecorderLayersInspector(SystemAppearance& appearance, VideoEditModel& model,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_model(model)
{
    auto* column = inspectorColumn(spacing, this);

    m_addText = borderlessButton(QStringLiteral("Add text at playhead"), std::nullopt, this);
    connect(m_addText, &QPushButton::clicked, this,
            [this] { m_model.addAnnotation(RecorderAnnotation::Kind::text, std::nullopt); });
    m_importAudio = borderlessButton(QStringLiteral("Import audio\u2026"), std::nullopt, this);
    connect(m_importAudio, &QPushButton::clicked, this,
            [this] { m_model.chooseMedia(VideoEditModel::MediaPurpose::audio); });
    // Both lambdas go to the model when they are called, so the slider can be refreshed without
    // this tab storing a volume.
    m_volume = new RecorderValueSlider(
        m_appearance, QStringLiteral("Source volume"),
        {[this] { return m_model.renderOptions().sourceVolume; }, [this](double v) { setSourceVolume(v); }},
        {0, 2}, QStringLiteral("%"), 100, editGroupCallback(m_model), this);

    for (QWidget* top : {static_cast<QWidget*>(m_addText), static_cast<QWidget*>(m_importAudio)})
        column->addWidget(top, 0, Qt::AlignLeft);
    column->addWidget(m_volume);
    // The rows get a layout of their own, so rebuilt ones land between the volume slider and the
    // closing stretch.
    m_rowColumn = inspectorColumn(spacing);
    column->addLayout(m_rowColumn);
    column->addStretch(1);

    connect(&m_model, &VideoEditModel::changed, this, &RecorderLayersInspector::follow);
    // follow() runs only when the model signals a change, so the first rows are built here.
    rebuildRows();
}

RecorderLayersInspector::~RecorderLayersInspector()
{
}

QString RecorderLayersInspector::annotationLabel(RecorderAnnotation::Kind kind, double start)
{
    QString name = rawValue(kind);
    // An empty name has no first character to replace; the label then begins with the separator.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + middleDot + RecorderStyle::timecode(start);
}

QString RecorderLayersInspector::zoomLabel(double start)
{
    return QStringLiteral("Zoom") + middleDot + RecorderStyle::timecode(start);
}

// Joins the three lists into one, with a null id after the annotations and another after the audio
// tracks. With a single layer A, an audio track gives {null, A, null} and a zoom region {null,
// null, A}. A changed order gives a different list too, so it also leads to new rows.
std::vector<QUuid> RecorderLayersInspector::layerIDs() const
{
    std::vector<QUuid> ids;
    const RecorderRenderOptions& options = m_model.renderOptions();
    for (const RecorderAnnotation& annotation : options.annotations)
        ids.push_back(annotation.id);
    // The kinds apart: an empty id list of one kind followed by another's
    // never reads the same as the other way round.
    ids.push_back(QUuid());
    for (const RecorderAudioRegion& region : options.audioTracks)
        ids.push_back(region.id);
    ids.push_back(QUuid());
    for (const RecorderZoomRegion& region : m_model.zoomRegions())
        ids.push_back(region.id);
    return ids;
}

void RecorderLayersInspector::follow()
{
    // Rows are replaced only when a layer came, went or moved. Rebuilding on every change would
    // take away the text field in use, and with it the cursor and the open edit group.
    if (layerIDs() != m_shownIDs) {
        rebuildRows();
        return;
    }
    m_volume->refresh();
    const RecorderRenderOptions& options = m_model.renderOptions();
    // Equal id lists mean that row i and annotation i are the same layer, so the index is in
    // range; the two loops below rest on this as well.
    for (std::size_t i = 0; i < m_annotations.size(); ++i) {
        const RecorderAnnotation& annotation = options.annotations[i];
        m_annotations[i].select->setText(annotationLabel(annotation.kind, annotation.start));
        // When a field's own write comes back this way, its text already equals the stored one and
        // refresh() leaves the cursor alone.
        m_annotations[i].text->refresh();
    }
    for (std::size_t i = 0; i < m_audio.size(); ++i)
        m_audio[i].name->setText(options.audioTracks[i].sourceURL.fileName());
    for (std::size_t i = 0; i < m_zooms.size(); ++i)
        m_zooms[i].select->setText(zoomLabel(m_model.zoomRegions()[i].start));
}

void RecorderLayersInspector::rebuildRows()
{
    // The member is emptied before the call, so it holds no pointer to a row being retired. The
    // three vectors below point to children of those rows and must be cleared with them.
    retireRows(std::exchange(m_rowWidgets, {}));
    m_annotations.clear();
    m_audio.clear();
    m_zooms.clear();
    // Must describe the rows built below, since follow() trusts it to decide whether they still
    // fit.
    m_shownIDs = layerIDs();
    m_volume->refresh();

    const RecorderRenderOptions& options = m_model.renderOptions();
    for (const RecorderAnnotation& annotation : options.annotations) {
        // The lambdas outlive this loop, so they capture a copy of the id and not a reference into
        // the model's list.
        const QUuid id = annotation.id;
        auto* row = new QWidget(this);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        // The widgets are children of the row, which owns them; the struct carries plain pointers
        // and can be copied freely.
        AnnotationRow shown{id, borderlessButton(annotationLabel(annotation.kind, annotation.start), std::nullopt, row),
                            new RecorderLayerTextField(m_model, QStringLiteral("Text"),
                                                       {[this, id] { return annotationText(id); },
                                                        [this, id](const QString& t) { setAnnotationText(id, t); }},
                                                       RecorderLayerTextField::Lines::one, row),
                            borderlessButton(QStringLiteral("Remove"), std::nullopt, row)};
        connect(shown.select, &QPushButton::clicked, this, [this, id] { selectAnnotation(id); });
        connect(shown.remove, &QPushButton::clicked, this, [this, id] { removeAnnotation(id); });
        stack->addWidget(shown.select, 0, Qt::AlignLeft);
        stack->addWidget(shown.text);
        stack->addWidget(shown.remove, 0, Qt::AlignLeft);
        m_rowColumn->addWidget(row);
        m_rowWidgets.push_back(row);
        m_annotations.push_back(shown);
    }
    for (const RecorderAudioRegion& region : options.audioTracks) {
        const QUuid id = region.id;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        AudioRow shown{id, new ElidedLabel(Qt::ElideRight, row),
                       borderlessButton(QStringLiteral("Remove"), std::nullopt, row)};
        shown.name->setText(region.sourceURL.fileName());
        connect(shown.remove, &QPushButton::clicked, this, [this, id] { removeAudio(id); });
        // The name takes the spare width and is cut at the right when too long, while the button
        // keeps its size.
        line->addWidget(shown.name, 1);
        line->addWidget(shown.remove, 0);
        m_rowColumn->addWidget(row);
        m_rowWidgets.push_back(row);
        m_audio.push_back(shown);
    }
    for (const RecorderZoomRegion& region : m_model.zoomRegions()) {
        const QUuid id = region.id;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        ZoomRow shown{id, borderlessButton(zoomLabel(region.start), std::nullopt, row),
                      borderlessButton(QStringLiteral("Remove"), std::nullopt, row)};
        connect(shown.select, &QPushButton::clicked, this, [this, id] { selectZoom(id); });
        connect(shown.remove, &QPushButton::clicked, this, [this, id] { removeZoom(id); });
        line->addWidget(shown.select);
        line->addWidget(shown.remove);
        line->addStretch(1);
        m_rowColumn->addWidget(row);
        m_rowWidgets.push_back(row);
        m_zooms.push_back(shown);
    }
}

void RecorderLayersInspector::selectAnnotation(const QUuid& id)
{
    const std::vector<RecorderAnnotation>& annotations = m_model.renderOptions().annotations;
    const auto found = findLayer(annotations, id);
    if (found == annotations.end())
        return;
    // Copied out first, because found points into the model's own list and the calls below may
    // change the model.
    const double start = found->start;
    // Clearing comes first, so that the id set next is the one selection left.
    m_model.clearLayerSelection();
    m_model.setSelectedAnnotationID(id);
    m_model.seek(start, false);
}

void RecorderLayersInspector::selectZoom(const QUuid& id)
{
    const std::vector<RecorderZoomRegion>& regions = m_model.zoomRegions();
    const auto found = findLayer(regions, id);
    if (found == regions.end())
        return;
    const double start = found->start;
    m_model.clearLayerSelection();
    m_model.setSelectedZoomID(id);
    m_model.seek(start, false);
}

void RecorderLayersInspector::removeAnnotation(const QUuid& id)
{
    RecorderRenderOptions options = m_model.renderOptions();
    // The copy is written back only if something was erased. The write comes last because its
    // change signal can bring follow() to rebuild the rows.
    if (eraseLayer(options.annotations, id))
        m_model.setRenderOptions(std::move(options));
}

void RecorderLayersInspector::removeAudio(const QUuid& id)
{
    RecorderRenderOptions options = m_model.renderOptions();
    if (eraseLayer(options.audioTracks, id))
        m_model.setRenderOptions(std::move(options));
}

void RecorderLayersInspector::removeZoom(const QUuid& id)
{
    // Zoom regions are a list of their own in the model, outside the render options, and so are
    // written separately.
    std::vector<RecorderZoomRegion> regions = m_model.zoomRegions();
    if (eraseLayer(regions, id))
        m_model.setZoomRegions(std::move(regions));
}

// Read by the text field while it is being built and at each refresh; a layer that is gone reads
// as empty text.
QString RecorderLayersInspector::annotationText(const QUuid& id) const
{
    const std::vector<RecorderAnnotation>& annotations = m_model.renderOptions().annotations;
    const auto found = findLayer(annotations, id);
    return found == annotations.end() ? QString() : found->text;
}

void RecorderLayersInspector::setAnnotationText(const QUuid& id, const QString& text)
{
    // RecorderLayerTextField::edited() applies the same limit before it calls, so typed text
    // passes here.
    if (!VideoEditModel::layerTextFits(text))
        return;
    RecorderRenderOptions options = m_model.renderOptions();
    const auto found = findLayer(options.annotations, id);
    if (found == options.annotations.end())
        return;
    found->text = text;
    m_model.setRenderOptions(std::move(options));
}

void RecorderLayersInspector::setSourceVolume(double volume)
{
    RecorderRenderOptions options = m_model.renderOptions();
    options.sourceVolume = volume;
    m_model.setRenderOptions(std::move(options));
}

} // namespace pierlane
