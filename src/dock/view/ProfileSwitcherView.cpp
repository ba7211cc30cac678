/*
 * Draws the profile pills and keeps them in step with the store, the presentation's stage, the
 * music and the system appearance. Signals arrive in the view, which sets targets on its
 * animators; their ticks either move the row or repaint the pills, and each pill reads the shared
 * values back from the view while painting. A click travels the other way: the pill asks the store
 * to select its profile, and the marker moves once the store reports the new active one. The
 * interaction hold is kept in the store under the view's own id, so every path that ends the hover
 * has to release it.
 */
#include "dock/view/ProfileSwitcherView.h"

#include "dock/model/DockStore.h"
#include "dock/view/DockAlbumSpread.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SettingsPage.h"
#include "dock/model/DeskTools.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetStyle.h"

#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace ProfileSwitcherLook {

// Two pills take 2 × 72 + 3 = 147, which leaves 40.5 on either side, so they start at 40.5 and
// 115.5. Three take 222 and start at 3, exactly the padding.
QRectF pillRect(int index, int count)
{
    const double total = count * pillWidth + std::max(count - 1, 0) * spacing;
    const double left = (ProfileSwitcherStages::width - total) / 2;
    return QRectF(left + index * (pillWidth + spacing), padding, pillWidth, pillHeight);
}

double textOpacity(bool active)
{
    return active ? 1.0 : 0.7;
}

QColor pillFill(bool dark, const std::optional<DockGlassSettings>& glass)
{
    if (dark) {
        QColor fill = WidgetStyle::surface();
        fill.setAlphaF(0.8f);
        return fill;
    }
    double tint = 0;
    // std::clamp passes NaN through, so the finite test has to come first.
    if (glass && glass->whiteTint && std::isfinite(*glass->whiteTint))
        tint = std::clamp(*glass->whiteTint, 0.0, 0.08);
    QColor fill = WidgetStyle::glassSilver();
    fill.setAlphaF(float(tint));
    return fill;
}

bool washShown(bool ambient, bool hasPalette)
{
    return ambient && hasPalette;
}

double washOpacity(double strength, bool playing)
{
    if (!playing || !std::isfinite(strength))
        return 0;
    // The default strength of 0.22 gives 0.132; 0.5 would give 0.3 and is capped at 0.2; a
    // negative strength ends at 0.
    return std::max(0.0, std::min(strength * 0.6, 0.2));
}

QString switchLabel(const QString& name)
{
    return QStringLiteral("Switch to ") + name;
}

} // namespace ProfileSwitcherLook

namespace {

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// MARK: pill

ProfileSwitcherPill::ProfileSwitcherPill(ProfileSwitcherView& view, const QUuid& profile, const QString& name,
                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_view(view)
    , m_profile(profile)
{
    // The pill becomes checkable in the view's updateSelection, which runs after every rebuild.
    setCheckable(false);
    // Clicking a pill must not pull keyboard focus to the switcher.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(ProfileSwitcherLook::pillWidth), int(ProfileSwitcherLook::pillHeight));
    QFont font = this->font();
    font.setPixelSize(int(ProfileSwitcherLook::fontSize)); // points here are device-independent pixels
    font.setWeight(QFont::Medium);
    setFont(font);
    setName(name);
    // applyReduceMotion reaches just the pills that exist when it runs, so a pill built later has
    // to fetch the setting itself.
    m_press.setReduceMotion(view.reduceMotion());
    connect(&m_press, &Animator::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_press.animateTo(1, EaseOut{ProfileSwitcherLook::pressDuration});
    });
    connect(this, &QAbstractButton::released, this, [this] {
        m_press.animateTo(0, EaseOut{ProfileSwitcherLook::pressDuration});
    });
    // The click changes nothing in the pill. The store's activePresetIDChanged leads to
    // updateSelection, which sets the checked state and moves the marker.
    connect(this, &QAbstractButton::clicked, this, [this] { m_view.store().selectProfile(m_profile); });
}

void ProfileSwitcherPill::setName(const QString& name)
{
    m_name = name;
    // Only the button's text is converted; m_name keeps the plain name, which displayedText elides
    // and the context menu receives.
    setText(literalMenuText(name));
    setToolTip(ProfileSwitcherLook::switchLabel(name));
    setAccessibleName(ProfileSwitcherLook::switchLabel(name));
    update();
}

QString ProfileSwitcherPill::displayedText() const
{
    // Keeps 8 pt free across the pill, so a 72 pt pill elides its name at 64.
    return fontMetrics().elidedText(m_name, Qt::ElideRight, width() - 8);
}

void ProfileSwitcherPill::paintEvent(QPaintEvent*)
{
    const double opacity = m_view.rowOpacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clamp keeps scale within 0.97 to 1 and the press opacity within 0.8 to 1. Half pressed,
    // the pill is drawn at 0.985 of its size and 0.9 of the row's opacity.
    const double press = std::clamp(m_press.value(), 0.0, 1.0);
    const double scale = 1 - (1 - ProfileSwitcherLook::pressedScale) * press;
    painter.setOpacity(opacity * (1 - (1 - ProfileSwitcherLook::pressedOpacity) * press));
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the pill shrink around its middle instead of
    // its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF bounds(rect());
    ProfileStripMaterial::paintSwitcherGlass(painter, bounds, m_view.glass().look(ProfileStripMaterial::glassAvailable()));
    const QPainterPath shape = capsule(bounds);
    // The clip holds the fill, the wash and the marker to the capsule, and is lifted again before
    // the text is drawn.
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, m_view.pillFill());
    if (m_view.washShown()) {
        if (const std::optional<AlbumPalette> palette = m_view.displayedPalette()) {
            QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
            gradient.setColorAt(0, palette->primary.vivid(ProfileSwitcherLook::washSaturation,
                                                          ProfileSwitcherLook::washMinBrightness));
            gradient.setColorAt(1, palette->secondary.vivid(ProfileSwitcherLook::washSaturation,
                                                            ProfileSwitcherLook::washMinBrightness));
            painter.save();
            // setOpacity replaces the painter's value, so the row and press opacity must be
            // multiplied in. The inner save and restore keep the wash's opacity from dimming the
            // marker.
            painter.setOpacity(painter.opacity() * std::clamp(m_view.washOpacity(), 0.0, 1.0));
            painter.fillPath(shape, gradient);
            painter.restore();
        }
    }
    double textFactor = ProfileSwitcherLook::textOpacity(false);
    if (const std::optional<double> left = m_view.markerLeft()) {
        // The marker glides along the row; each pill draws the part of it
        // that lies over itself, and its text brightens as the marker
        // arrives.
        const QRectF marker(*left - x(), 0, ProfileSwitcherLook::pillWidth, ProfileSwitcherLook::pillHeight);
        painter.fillPath(capsule(marker), QColor::fromRgbF(1, 1, 1, 0.075f));
        // Nearness falls linearly to 0 at one pill width. A marker 18 pt away gives 0.75 and a
        // text factor of 0.7 + 0.3 × 0.75 = 0.925. Neighbouring pills are 75 pt apart, so a marker
        // at rest brightens one pill's text only.
        const double nearness = std::max(0.0, 1 - std::abs(*left - x()) / ProfileSwitcherLook::pillWidth);
        textFactor += (ProfileSwitcherLook::textOpacity(true) - ProfileSwitcherLook::textOpacity(false)) * nearness;
    }
    painter.restore();
    painter.setOpacity(painter.opacity() * textFactor);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, displayedText());
}

void ProfileSwitcherPill::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = m_view.makeContextMenu(m_profile, m_name, this);
    // popup returns at once, so the menu has to delete itself when it closes. It is also the
    // pill's child and goes with the pill if that is destroyed first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// MARK: view

ProfileSwitcherView::ProfileSwitcherView(DockStore& store, NowPlayingService* nowPlaying, DeskToolsAccess* deskTools,
                                         ProfileSwitcherPresentation& presentation, UserDefaults* defaults,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_nowPlaying(nowPlaying)
    , m_deskTools(deskTools)
    , m_defaults(defaults ? *defaults : *store.defaults())
    , m_presentation(presentation)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    resize(int(ProfileSwitcherStages::width), int(ProfileSwitcherStages::height));
    // placeRow dereferences m_row, so the row must exist before the first stageChanged below. The
    // resize above does no harm: Qt holds back the resize event of a widget that has not been
    // shown.
    m_row = new QWidget(this);
    m_row->setAttribute(Qt::WA_TranslucentBackground);
    m_row->resize(int(ProfileSwitcherStages::width), int(ProfileSwitcherStages::height));

    // The order matters. Reduced motion is set before any animator is used, and the pills must
    // exist before updateSelection looks for the active one. updateWash is called on its own
    // because takePalette returns early when there is no palette at the start. Nothing animates
    // here, so the view opens in its final state.
    applyReduceMotion();
    stageChanged(m_presentation.stage(), false);
    rebuildPills();
    updateSelection(false);
    takePalette(false);
    updateWash(false);

    // Reads m_pills when it runs, so the connections below stay valid after the pills are rebuilt.
    const auto repaint = [this] {
        for (ProfileSwitcherPill* pill : std::as_const(m_pills))
            pill->update();
    };
    connect(&m_offset, &Animator::valueChanged, this, [this] { placeRow(); });
    connect(&m_opacity, &Animator::valueChanged, this, repaint);
    connect(&m_selection, &Animator::valueChanged, this, repaint);
    connect(&m_wash, &Animator::valueChanged, this, repaint);
    connect(&m_paletteMix, &Animator::valueChanged, this, repaint);

    connect(&m_presentation, &ProfileSwitcherPresentation::stageChanged, this,
            [this](ProfileSwitcherStage stage) { stageChanged(stage, true); });
    // After a rebuild the same profile may sit at another index, so the marker jumps to its place
    // instead of gliding across unrelated pills.
    connect(&m_store, &DockStore::presetsChanged, this, [this] {
        rebuildPills();
        updateSelection(false);
    });
    connect(&m_store, &DockStore::activePresetIDChanged, this, [this] { updateSelection(true); });
    connect(&m_store, &DockStore::configurationChanged, this, repaint);
    if (DockThemeObserver* theme = m_store.theme())
        connect(theme, &DockThemeObserver::systemIsDarkChanged, this, repaint);
    if (NowPlayingService* media = m_nowPlaying) {
        connect(media, &NowPlayingService::itemChanged, this, [this] { updateWash(true); });
        connect(media, &NowPlayingService::paletteChanged, this, [this] { takePalette(true); });
    }
    // The defaults announce every key; only the two that feed the wash matter here.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == ProfileSwitcherLook::ambientEnabledKey || key == ProfileSwitcherLook::ambientStrengthKey)
            updateWash(true);
    });
    connect(&m_store.appearance(), &SystemAppearance::settingsChanged, this, [this, repaint] {
        applyReduceMotion();
        repaint();
    });
    connect(&m_store.notifications(), &AppNotifications::posted, this,
            [this](const QString& name, const QVariant&, const QVariantMap&) {
                // Lets go even if the pointer is still over the view; the next enter event takes
                // the hold again.
                if (name == NotificationName::spaceTransition)
                    setHeld(false);
            });
}

// Nobody else knows the id in m_hold, so a hold left behind here would outlive the view in the
// store.
ProfileSwitcherView::~ProfileSwitcherView()
{
    setHeld(false);
}

bool ProfileSwitcherView::accessibilityHidden() const
{
    return isHiddenFromAccessibility(this);
}

ProfileSwitcherStage ProfileSwitcherView::stage() const
{
    return m_presentation.stage();
}

// The pointer is good only until the next rebuild, which releases the pills. An unknown id gives
// nullptr.
ProfileSwitcherPill* ProfileSwitcherView::pill(const QUuid& profile) const
{
    for (ProfileSwitcherPill* pill : m_pills) {
        if (pill->profile() == profile)
            return pill;
    }
    return nullptr;
}

std::optional<double> ProfileSwitcherView::markerLeft() const
{
    // The animator keeps its last value when the selection disappears, so the flag decides whether
    // that value means anything.
    if (!m_selectionShown)
        return std::nullopt;
    return m_selection.value();
}

bool ProfileSwitcherView::dark() const
{
    const DockThemeObserver* theme = m_store.theme();
    // Without a theme observer the system counts as light.
    return DockTheme(m_store.configuration().appearance, theme && theme->systemIsDark()).isDark();
}

bool ProfileSwitcherView::reduceMotion() const
{
    return m_store.appearance().reduceMotion();
}

bool ProfileSwitcherView::reduceTransparency() const
{
    return m_store.appearance().reduceTransparency();
}

SwitcherGlass ProfileSwitcherView::glass() const
{
    const DockConfiguration& configuration = m_store.configuration();
    // Without glass settings the clarity falls back to clear.
    return SwitcherGlass{reduceTransparency(), dark(), configuration.material,
                         configuration.glassSettings ? configuration.glassSettings->clarity : GlassClarity::clear};
}

QColor ProfileSwitcherView::pillFill() const
{
    return ProfileSwitcherLook::pillFill(dark(), m_store.configuration().glassSettings);
}

bool ProfileSwitcherView::ambientEnabled() const
{
    // A setting that was never stored counts as on, and the strength below falls back to 0.22 in
    // the same way.
    return m_defaults.boolValue(ProfileSwitcherLook::ambientEnabledKey).value_or(true);
}

double ProfileSwitcherView::ambientStrength() const
{
    return m_defaults.doubleValue(ProfileSwitcherLook::ambientStrengthKey).value_or(ProfileSwitcherLook::defaultStrength);
}

void ProfileSwitcherView::takePalette(bool animated)
{
    const NowPlayingService* media = m_nowPlaying;
    const std::optional<AlbumPalette> palette = media ? media->palette() : std::nullopt;
    if (palette == m_palette)
        return;
    // Must be read before m_palette is replaced, since displayedPalette mixes towards the current
    // one. A change in the middle of a fade therefore starts from the colours on screen and does
    // not jump.
    const std::optional<AlbumPalette> shown = displayedPalette();
    m_palette = palette;
    if (animated && shown && palette) {
        m_fromPalette = shown;
        m_paletteMix.jumpTo(0);
        m_paletteMix.animateTo(1, ProfileSwitcherLook::paletteSpring);
    } else {
        // With no colours on one side there is nothing to mix, so a first palette shows in its own
        // colours at once. When the palette goes away, washShown turns false and the pills stop
        // painting the wash without waiting for m_wash to fall.
        m_fromPalette.reset();
        m_paletteMix.jumpTo(1);
    }
    // Gaining or losing a palette changes washShown, and with it the target opacity.
    updateWash(animated);
}

bool ProfileSwitcherView::washShown() const
{
    return ProfileSwitcherLook::washShown(ambientEnabled(), m_palette.has_value());
}

std::optional<AlbumPalette> ProfileSwitcherView::displayedPalette() const
{
    if (!m_palette)
        return std::nullopt;
    // m_fromPalette stays set after a fade has ended; the mix then simply rests at 1.
    if (!m_fromPalette)
        return m_palette;
    return DockAlbumSpread::mix(*m_fromPalette, *m_palette, std::clamp(m_paletteMix.value(), 0.0, 1.0));
}

QMenu* ProfileSwitcherView::makeContextMenu(const QUuid& profile, const QString& name, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The actions capture the store pointer and a copy of the profile id, not the view, so they do
    // not depend on the view's members when triggered.
    DockStore* store = &m_store;
    // Calling settings(page, switchFirst) builds the handler for one menu item. Selecting the
    // profile first means the page opens with the pill's own profile active, even if another was
    // active when the menu came up.
    const auto settings = [store, profile](SettingsPage page, bool switchFirst) {
        return [store, profile, page, switchFirst] {
            if (switchFirst)
                store->selectProfile(profile);
            // showSettings is a callback that may be unset; the profile switch still happens then.
            if (store->showSettings)
                store->showSettings(page);
        };
    };
    menu->addAction(QStringLiteral("Open shared file shelf…"), menu, [store, access = m_deskTools] {
        // Everything is looked up when the item is chosen, not when the menu is built, so a change
        // made while the menu is open counts. If any condition fails, the item does nothing.
        const DockSurfacePreferences* preferences = store->surfacePreferences();
        DeskTools* tools = DeskToolsAccess::of(access);
        if (store->canUseCompanion() && preferences && preferences->dockEnabled() && tools)
            tools->showFileShelf(store);
    });
    menu->addAction(literalMenuText(QStringLiteral("Customize ") + name + QStringLiteral("…")), menu,
                    settings(SettingsPage::widgets, true));
    menu->addAction(QStringLiteral("Appearance…"), menu, settings(SettingsPage::appearance, true));
    menu->addAction(literalMenuText(QStringLiteral("Size & spacing…")), menu, settings(SettingsPage::layout, true));
    menu->addAction(QStringLiteral("App shortcuts…"), menu, settings(SettingsPage::shortcuts, true));
    // Managing profiles concerns all of them, so this item leaves the active one alone.
    menu->addAction(QStringLiteral("Manage profiles…"), menu, settings(SettingsPage::presets, false));
    return menu;
}

void ProfileSwitcherView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHeld(true);
}

void ProfileSwitcherView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHeld(false);
}

void ProfileSwitcherView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Ends the hold even when the view disappears under the pointer and no leave event comes.
    setHeld(false);
}

void ProfileSwitcherView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRow();
}

void ProfileSwitcherView::rebuildPills()
{
    const QList<SavedPreset> profiles = m_store.primaryProfiles();
    // Compares ids in order, so adding, removing or reordering profiles forces a rebuild, while a
    // mere rename does not.
    bool same = profiles.size() == m_pills.size();
    for (int i = 0; same && i < profiles.size(); ++i)
        same = m_pills[i]->profile() == profiles[i].id;
    if (same) {
        // Renaming in place keeps the pill objects, and with them a press animation or an open
        // menu.
        for (int i = 0; i < profiles.size(); ++i) {
            if (m_pills[i]->name() != profiles[i].name)
                m_pills[i]->setName(profiles[i].name);
        }
        return;
    }
    // A pill's own menu may have changed the profiles: the old pills go
    // once no event of theirs is under way.
    for (ProfileSwitcherPill* pill : std::as_const(m_pills))
        ViewRelease::release(pill);
    m_pills.clear();
    for (int i = 0; i < profiles.size(); ++i) {
        auto* pill = new ProfileSwitcherPill(*this, profiles[i].id, profiles[i].name, m_row);
        pill->move(ProfileSwitcherLook::pillRect(i, int(profiles.size())).topLeft().toPoint());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        pill->show();
        m_pills.append(pill);
    }
}

void ProfileSwitcherView::stageChanged(ProfileSwitcherStage stage, bool animated)
{
    const double offset = ProfileSwitcherStages::rowOffset(stage);
    const double opacity = ProfileSwitcherStages::rowOpacity(stage);
    if (animated) {
        m_offset.animateTo(offset, ProfileSwitcherLook::stageSpring);
        m_opacity.animateTo(opacity, ProfileSwitcherLook::stageSpring);
    } else {
        m_offset.jumpTo(offset);
        m_opacity.jumpTo(opacity);
    }
    // The animator's signal is not connected yet when the constructor calls this, so the row is
    // placed directly as well.
    placeRow();
    // A tucked or peeking switcher is not something to act on.
    setHiddenFromAccessibility(this, stage != ProfileSwitcherStage::expanded);
    // Drops the hold even while the pointer rests on the view. Becoming expanded again does not
    // take it back; an enter event does.
    if (stage != ProfileSwitcherStage::expanded)
        setHeld(false);
    for (ProfileSwitcherPill* pill : std::as_const(m_pills))
        pill->update();
}

void ProfileSwitcherView::updateSelection(bool animated)
{
    const std::optional<QUuid> active = m_store.activePresetID();
    int index = -1;
    for (int i = 0; i < m_pills.size(); ++i) {
        if (active && m_pills[i]->profile() == *active)
            index = i;
        // setChecked has no effect on a button that is not checkable, so this must come first.
        // With the second of three profiles active, index runs -1, 1, 1 and equals i only at the
        // second pill, which leaves exactly one checked.
        m_pills[i]->setCheckable(true);
        m_pills[i]->setChecked(i == index);
    }
    if (index < 0) {
        m_selectionShown = false;
        m_selection.stop();
    } else {
        const double left = ProfileSwitcherLook::pillRect(index, int(m_pills.size())).left();
        // Gliding makes sense only from a visible marker. When none was shown, the animator still
        // holds an old position, so the marker jumps to its pill.
        if (animated && m_selectionShown)
            m_selection.animateTo(left, ProfileSwitcherLook::selectionSpring);
        else
            m_selection.jumpTo(left);
        m_selectionShown = true;
    }
    for (ProfileSwitcherPill* pill : std::as_const(m_pills))
        pill->update();
}

void ProfileSwitcherView::updateWash(bool animated)
{
    const NowPlayingService* media = m_nowPlaying;
    const bool playing = media && media->item() && media->item()->isPlaying();
    // Pausing, switching the wash off and losing the palette all lead to the same target of 0.
    const double target = washShown() ? ProfileSwitcherLook::washOpacity(ambientStrength(), playing) : 0;
    if (animated)
        m_wash.animateTo(target, ProfileSwitcherLook::playingSpring);
    else
        m_wash.jumpTo(target);
}

void ProfileSwitcherView::applyReduceMotion()
{
    const bool reduce = reduceMotion();
    // These five belong to the view and the press animators to the pills, so both loops are needed
    // when the setting changes.
    for (Animator* animator : {&m_offset, &m_opacity, &m_selection, &m_wash, &m_paletteMix})
        animator->setReduceMotion(reduce);
    for (ProfileSwitcherPill* pill : std::as_const(m_pills))
        pill->pressAnimator().setReduceMotion(reduce);
}

void ProfileSwitcherView::placeRow()
{
    // The widget moves in whole pixels, so an offset of 18.6 puts the row at 19. The row keeps its
    // height and slides past the view's lower edge, where Qt clips child widgets to their parent.
    m_row->setGeometry(0, int(std::lround(m_offset.value())), width(), int(ProfileSwitcherStages::height));
}

void ProfileSwitcherView::setHeld(bool held)
{
    // Callers release without checking whether a hold was taken, so the store can be told to drop
    // an id it does not currently hold.
    m_store.holdInteraction(m_hold, held);
}

} // namespace pierlane
