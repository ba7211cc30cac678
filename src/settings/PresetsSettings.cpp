/*
 * Lists the saved profiles, offers starter layouts and saves the current layout under a name, with
 * every change going through the DockStore. The store's signals lead to refresh, which replaces
 * the whole list instead of patching single rows. The list is lazy: rebuildRows lays out an empty
 * place of fixed height per profile, and buildRowsInView fills those near the viewport. Showing,
 * resizing and scrolling schedule further passes, which are merged into one per turn of the event
 * loop. Questions and renames use dialogs that do not block, so their handlers check the store
 * again when they run.
 */
#include "settings/PresetsSettings.h"

#include "dock/model/DockStore.h"
#include "settings/SettingsPageParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pierlane {

namespace {

QFont headline()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Changes one role on a copy of the widget's palette and sets it back, so the other roles keep
// their colours.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Blanks in the sense of the save button: spaces and tabs, not line breaks.
QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // For "  a b " (six characters) start stops at 2 and end at 5, which gives "a b"; the inner
    // blank stays. In a text of blanks only, start runs up to end, the second loop has nothing to
    // do and the result is empty.
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// A profile's row: its contents on a raised rounded plate. Drawn rather than
// styled, so that the buttons and texts inside keep the page's look.
class RaisedRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole rectangle without an outline. The labels and buttons are child widgets and
    // paint themselves on top afterwards.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::raised());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

// The list is made on the first call and shared from then on. It holds functions rather than
// finished configurations, so a starter's configuration is built only when it is applied.
const QList<PresetsSettings::Starter>& PresetsSettings::starters()
{
    static const QList<Starter> list{
        {QStringLiteral("Simple"), QStringLiteral("Clock · weather · music"), &DockConfiguration::standard},
        {QStringLiteral("Expanded"), QStringLiteral("More information · merged"), &DockConfiguration::immersive},
        {QStringLiteral("Compact"), QStringLiteral("Dense · app-focused"), &DockConfiguration::compact},
    };
    return list;
}

QString PresetsSettings::summary(const DockConfiguration& configuration)
{
    // Converting NaN or infinity to an integer is undefined, so such a height counts as 0.
    // Otherwise the fraction is cut off, not rounded: 3 widgets at a height of 72.9 read "3
    // widgets · 72 pt".
    const qint64 height = std::isfinite(configuration.height) ? qint64(std::trunc(configuration.height)) : 0;
    return QString::number(qint64(configuration.widgets.size())) + QStringLiteral(" widgets · ") +
           QString::number(height) + QStringLiteral(" pt");
}

PresetsSettings::PresetsSettings(DockStore& store, QWidget* parent)
    : QScrollArea(parent)
    , m_store(&store)
{
    setObjectName(QStringLiteral("PresetsSettings"));
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("PresetsSettings.content"));
    QWidget* content = stack->parentWidget();

    m_heading = new QLabel(content);
    m_heading->setFont(headline());
    stack->addWidget(m_heading);
    QLabel* explanation = settingsCaption(
        QStringLiteral("Each profile saves its widgets, sizes, app shortcuts, theme, glass and spacing. Switch to a "
                       "profile, edit any Settings panel, and changes save to that profile."),
        content);
    explanation->setFont(NativeTypography::label());
    stack->addWidget(explanation);
    auto* starting = new QLabel(QStringLiteral("Starting points, not different dock types."), content);
    starting->setFont(headline());
    starting->setContentsMargins(0, 16, 0, 0);
    stack->addWidget(starting);
    stack->addWidget(secondaryText(QStringLiteral("Every preset uses the same widget and layout system. Apply one, "
                                                  "change anything, then save your own."),
                                   13, content));

    auto* starterRow = new QHBoxLayout;
    starterRow->setSpacing(12);
    for (const Starter& starter : starters()) {
        auto* button = new QPushButton(content);
        button->setAccessibleName(starter.title);
        auto* label = new QVBoxLayout(button);
        label->setContentsMargins(10, 10, 10, 10);
        label->setSpacing(6);
        auto* title = new QLabel(starter.title, button);
        QFont medium = title->font();
        medium.setWeight(QFont::Medium);
        title->setFont(medium);
        // The labels lie on top of the button; without this they could take the hover and clicks
        // meant for it.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* subtitle = secondaryText(starter.subtitle, 11, button);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(title);
        label->addWidget(subtitle);
        // A push button works out its size from its own text and icon, which are empty here, so
        // the height its inner layout needs is set by hand.
        button->setMinimumHeight(label->sizeHint().height());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The starter is captured by value, as the click comes long after the loop.
        connect(button, &QPushButton::clicked, this, [this, starter] { chooseStarter(starter); });
        starterRow->addWidget(button, 1);
        m_starters.append(button);
    }
    stack->addLayout(starterRow);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    // A plain widget fills itself with its Window colour only when this is on, and that fill is
    // what draws the line.
    divider->setAutoFillBackground(true);
    paint(divider, QPalette::Window, SettingsStyle::border());
    stack->addWidget(divider);

    auto* saveRow = new QHBoxLayout;
    m_name = new QLineEdit(content);
    m_name->setPlaceholderText(QStringLiteral("Name your current layout"));
    saveRow->addWidget(m_name, 1);
    m_save = new QPushButton(QStringLiteral("Save preset"), content);
    // Only the button saves: Return in the field is not a default action.
    m_save->setAutoDefault(false);
    saveRow->addWidget(m_save);
    stack->addLayout(saveRow);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_save->setEnabled(!trimmedBlanks(text).isEmpty()); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The name is passed on as typed; trimming only decides whether the button is enabled.
        if (m_store)
            m_store->savePreset(m_name->text());
        // Emptying the field fires textChanged, which disables the button again.
        m_name->clear();
    });
    // textChanged has not fired for the empty field yet, so the first state is set here.
    m_save->setEnabled(false);

    m_list = addRowList(stack, 12);
    stack->addStretch(1);
    // Scrolling and relayout reach the content widget as its own events; the filter is how the
    // page hears of them.
    content->installEventFilter(this);

    connect(&store, &DockStore::presetsChanged, this, &PresetsSettings::refresh);
    connect(&store, &DockStore::activePresetIDChanged, this, &PresetsSettings::refresh);
    // Fills the heading and the list for the first time, so m_heading and m_list must exist by
    // now.
    refresh();
}

// With no active profile the starter is applied at once. Otherwise a question is opened, and the
// starter is applied only if its Apply button is clicked.
void PresetsSettings::chooseStarter(const Starter& starter)
{
    if (!m_store)
        return;
    if (!m_store->activePresetID()) {
        applyStarter(starter);
        return;
    }
    // The active profile takes the starter at the next save: say so first.
    if (m_question)
        m_question->deleteLater();
    const QString profile = m_store->currentProfileName();
    m_question = new QMessageBox(QMessageBox::Question, QStringLiteral("Replace “%1”?").arg(profile),
                                 QStringLiteral("Apply “%1” to the profile “%2”?").arg(starter.title, profile),
                                 QMessageBox::Cancel, this);
    m_question->setInformativeText(QStringLiteral("It replaces the widgets, sizes, glass and app shortcuts of “%1”. "
                                                  "This cannot be undone.")
                                       .arg(profile));
    QPushButton* apply = m_question->addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    // Return must not replace a profile by accident, so it lands on Cancel.
    m_question->setDefaultButton(QMessageBox::Cancel);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    // Compares the clicked button itself, so Cancel or a dismissal changes nothing. The starter is
    // copied into the handler because open() below returns before the user answers.
    connect(m_question, &QMessageBox::buttonClicked, this, [this, apply, starter](QAbstractButton* clicked) {
        if (clicked == apply)
            applyStarter(starter);
    });
    m_question->open();
}

// Hands the store a complete configuration, normalized first; nothing of the previous layout is
// merged in.
void PresetsSettings::applyStarter(const Starter& starter)
{
    if (!m_store)
        return;
    DockConfiguration configuration = starter.configuration();
    configuration.normalize();
    m_store->setConfiguration(configuration);
}

// Runs after either store signal. Once the store is gone it leaves the page as it last was.
void PresetsSettings::refresh()
{
    if (!m_store)
        return;
    m_heading->setText(QStringLiteral("Editing ") + m_store->currentProfileName());
    rebuildRows();
}

// Finds the label by the object name buildRow gave it, as the other row helpers do with their
// parts, so the names must be changed in both places. The row must not be null; a missing label
// gives an empty string.
QString PresetsSettings::rowName(const QWidget* row)
{
    const QLabel* label = row->findChild<QLabel*>(QStringLiteral("name"));
    return label ? label->text() : QString();
}

QString PresetsSettings::rowSummary(const QWidget* row)
{
    const QLabel* label = row->findChild<QLabel*>(QStringLiteral("summary"));
    return label ? label->text() : QString();
}

QPushButton* PresetsSettings::rowSwitch(const QWidget* row)
{
    return row->findChild<QPushButton*>(QStringLiteral("switch"));
}

QPushButton* PresetsSettings::rowCustomize(const QWidget* row)
{
    return row->findChild<QPushButton*>(QStringLiteral("customize"));
}

// The actions come in the order buildRow adds them: rename, duplicate, then delete where the
// profile has it.
QList<QAction*> PresetsSettings::rowMenu(const QWidget* row)
{
    const QToolButton* more = row->findChild<QToolButton*>(QStringLiteral("more"));
    return more && more->menu() ? more->menu()->actions() : QList<QAction*>{};
}

// Makes one complete row for a profile, also used by rebuildRows to measure the height. The texts
// and the active state are fixed at this moment; a later change shows only because refresh builds
// new rows.
QWidget* PresetsSettings::buildRow(const SavedPreset& preset, QWidget* parent)
{
    auto* row = new RaisedRow(parent);
    row->setObjectName(QStringLiteral("profile"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 12);
    auto* words = new QVBoxLayout;
    auto* name = new QLabel(row);
    // Profile names are free text: with automatic detection, a name such as "<b>Work</b>" would be
    // shown as formatting instead of as typed.
    name->setTextFormat(Qt::PlainText);
    name->setText(preset.name);
    name->setObjectName(QStringLiteral("name"));
    words->addWidget(name);
    QLabel* summaryLabel = secondaryText(summary(preset.configuration), 11, row);
    summaryLabel->setObjectName(QStringLiteral("summary"));
    words->addWidget(summaryLabel);
    line->addLayout(words);
    line->addStretch(1);

    // The handlers keep the id, not the preset or its position, so they still name the same
    // profile if the store's list has changed by the time of the click.
    const QUuid id = preset.id;
    const bool active = m_store->activePresetID() == id;
    auto* choose = new QPushButton(active ? QStringLiteral("Active") : QStringLiteral("Switch"), row);
    choose->setObjectName(QStringLiteral("switch"));
    connect(choose, &QPushButton::clicked, this, [this, id] {
        if (m_store)
            m_store->selectProfile(id);
    });
    line->addWidget(choose);
    auto* customize = new QPushButton(QStringLiteral("Customize"), row);
    customize->setObjectName(QStringLiteral("customize"));
    connect(customize, &QPushButton::clicked, this, [this, id] {
        if (!m_store)
            return;
        m_store->selectProfile(id);
        // Checked again because selectProfile has run the store's code in between. showSettings is
        // a callable that may be unset; the profile is then selected without opening the widgets
        // page.
        if (m_store && m_store->showSettings)
            m_store->showSettings(SettingsPage::widgets);
    });
    line->addWidget(customize);

    auto* more = new QToolButton(row);
    more->setObjectName(QStringLiteral("more"));
    more->setIcon(SymbolCatalog::icon(QStringLiteral("ellipsis"), SettingsStyle::primary()));
    more->setAccessibleName(QStringLiteral("More"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    const QString currentName = preset.name;
    menu->addAction(QStringLiteral("Rename…"), this, [this, id, currentName] { openRename(id, currentName); });
    menu->addAction(QStringLiteral("Duplicate"), this, [this, id] {
        if (m_store)
            m_store->duplicateProfile(id);
    });
    // Profiles marked as starters get no delete action.
    if (!preset.starter) {
        menu->addAction(QStringLiteral("Delete"), this, [this, id] {
            if (m_store)
                m_store->deletePreset(id);
        });
    }
    more->setMenu(menu);
    line->addWidget(more);
    return row;
}

// Returns only rows already built. Places not yet near the viewport are left out, so the result
// can be shorter than the list of profiles and its positions need not match theirs.
QList<QWidget*> PresetsSettings::profileRows() const
{
    QList<QWidget*> rows;
    for (const QPointer<QWidget>& row : m_rows) {
        if (row)
            rows.append(row);
    }
    return rows;
}

// Drops the old places and lays out new ones. m_slots, m_rows and m_slotPresets are parallel
// lists: index i is the same profile in all three, so they must be reset and filled together.
void PresetsSettings::rebuildRows()
{
    for (QWidget* slot : std::as_const(m_slots)) {
        m_list->removeWidget(slot);
        // Deletion waits for the event loop, so the place is hidden now to keep it from showing
        // among the new ones. It has to wait, because a click on a button inside one of these rows
        // can lead here through the store's signals.
        slot->hide();
        slot->deleteLater();
    }
    m_slots.clear();
    m_rows.clear();
    // The rows are built later from this copy, so a pass works with the same list the places were
    // made for.
    m_slotPresets = m_store->presets();
    QWidget* list = m_list->parentWidget();
    // Zero means not measured yet. The height is kept for later rebuilds, so the measuring is done
    // once, with the first profile.
    if (!m_slotPresets.isEmpty() && m_rowHeight == 0) {
        // Every row has the same parts: one measured gives every place's height.
        std::unique_ptr<QWidget> sample(buildRow(m_slotPresets.front(), list));
        m_rowHeight = sample->sizeHint().height();
    }
    for (qsizetype i = 0; i < m_slotPresets.size(); ++i) {
        auto* slot = new QWidget(list);
        slot->setObjectName(QStringLiteral("profile-place"));
        auto* holder = new QVBoxLayout(slot);
        holder->setContentsMargins(0, 0, 0, 0);
        // The fixed height makes an empty place as tall as a filled one, so the scroll range is
        // right from the start and nothing jumps when a row is built.
        slot->setFixedHeight(m_rowHeight);
        m_list->addWidget(slot);
        m_slots.append(slot);
        // Null marks a place whose row has not been built.
        m_rows.append(nullptr);
    }
    // At once where the page is on screen (no empty places for a moment),
    // then again once the layout has made room for the new places.
    buildRowsInView();
    scheduleRowsInView();
}

void PresetsSettings::scheduleRowsInView()
{
    // Once the layout has placed the places: on the next turn, one build for
    // however many moves and resizes led to it.
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the build, so that moves or resizes arriving during it can schedule another
        // pass.
        m_buildScheduled = false;
        buildRowsInView();
    });
}

// Builds the missing rows that lie in or near the viewport. Built rows are skipped and stay when
// scrolled away, so it can be called any number of times; the cost falls only on places coming
// into view.
void PresetsSettings::buildRowsInView()
{
    if (!isVisible() || m_slots.isEmpty())
        return;
    // Applies a pending layout first; otherwise new places could still report old positions and
    // the wrong rows would be built.
    if (QLayout* layout = widget()->layout())
        layout->activate();
    // One row height of margin on both sides, so rows are ready just before they scroll in. With
    // rows of 60 and a viewport of 400 the limits are -60 and 460: a place at y -119 ends at -59
    // and is built, one at -120 ends at -60 and is skipped; 459 is built, 460 is not.
    const int top = -m_rowHeight;
    const int bottom = viewport()->height() + m_rowHeight;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_rows[i])
            continue;
        QWidget* slot = m_slots[i];
        // Measured from the top of the viewport, so places scrolled past are negative.
        const int y = slot->mapTo(viewport(), QPoint(0, 0)).y();
        if (y + slot->height() <= top || y >= bottom)
            continue;
        QWidget* row = buildRow(m_slotPresets[i], slot);
        slot->layout()->addWidget(row);
        // A child added to a parent already on screen is not visible at once; showing it here
        // makes it part of this pass.
        row->show();
        m_rows[i] = row;
    }
}

// Passes on a hidden page return early, so the rows due since then are built here.
void PresetsSettings::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Shown, the page is laid out: a still picture taken now has its rows.
    buildRowsInView();
    scheduleRowsInView();
}

// A taller viewport uncovers more places even when the content neither moves nor changes size.
void PresetsSettings::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    scheduleRowsInView();
}

bool PresetsSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Scrolling moves the page's content; a new layout resizes it.
    if (watched == widget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        scheduleRowsInView();
    // The event is passed on, because the scroll area itself watches its content to keep the
    // scroll bars right.
    return QScrollArea::eventFilter(watched, event);
}

// Keeps the profile's id and the edited text in members while the dialog is open. An earlier
// rename dialog is discarded, so a second request replaces the first.
void PresetsSettings::openRename(const QUuid& id, const QString& name)
{
    m_renamingProfile = id;
    m_renamedProfile = name;
    if (m_renameAlert)
        m_renameAlert->deleteLater();
    m_renameAlert = new QDialog(this);
    m_renameAlert->setWindowTitle(QStringLiteral("Rename profile"));
    m_renameAlert->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(m_renameAlert);
    auto* title = new QLabel(QStringLiteral("Rename profile"), m_renameAlert);
    title->setFont(headline());
    layout->addWidget(title);
    m_renameField = new QLineEdit(m_renamedProfile, m_renameAlert);
    m_renameField->setPlaceholderText(QStringLiteral("Profile name"));
    // Follows each edit, so that Save reads the text from the member and not from the field.
    connect(m_renameField, &QLineEdit::textChanged, this, [this](const QString& text) { m_renamedProfile = text; });
    layout->addWidget(m_renameField);
    auto* buttons = new QDialogButtonBox(m_renameAlert);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Must come before closeRename, which clears the id.
        if (m_renamingProfile && m_store)
            m_store->renameProfile(*m_renamingProfile, m_renamedProfile);
        closeRename();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &PresetsSettings::closeRename);
    // Any other way of dismissing it closes it too.
    connect(m_renameAlert, &QDialog::finished, this, [this] { m_renamingProfile.reset(); });
    m_renameAlert->open();
}

// Ends the rename after both Save and Cancel. Closing the dialog fires finished, whose handler
// resets the id a second time without effect, and the dialog then deletes itself.
void PresetsSettings::closeRename()
{
    m_renamingProfile.reset();
    if (m_renameAlert)
        m_renameAlert->close();
}

} // namespace pierlane
