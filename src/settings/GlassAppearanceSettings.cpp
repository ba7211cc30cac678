/*
 * Lets the user edit the dock's theme, glass and widget backing, with the store's configuration as
 * the single source of truth. Controls read through getters on the live configuration and write an
 * edited copy back to the store; its configurationChanged signal then leads to refresh, which
 * brings the widgets into line. Backing controls exist in both themes, while the section above
 * them is rebuilt when the effective theme flips between light and dark. The page at the end puts
 * the theme picker above these controls, so a pick there reaches them through the store rather
 * than by a direct call.
 */
#include "settings/GlassAppearanceSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockThemeObserver.h"
#include "foundation/GlassBacking.h"
#include "platform/SystemAppearance.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsPageParts.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Decides from what is stored, not from the number on show. Missing glass settings count as
// default, and so does the standard value with the customized flag empty or false. The standard
// value with the flag true counts as the user's own choice.
bool defaultBacking(const DockConfiguration& configuration)
{
    return !configuration.glassSettings ||
           (configuration.glassSettings->widgetBacking == GlassAppearanceSettings::standardBacking &&
            configuration.glassSettings->widgetBackingCustomized != true);
}

// "4%": the value × 100 rounded half away from zero.
QString wholePercent(double value)
{
    // A NaN or infinite value becomes 0 here because converting one to qint64 below would be
    // undefined.
    const double percent = std::isfinite(value) ? std::round(value * 100) : 0;
    return QString::number(qint64(percent)) + QLatin1Char('%');
}

// Groups the materials that the two-way surface picker presents as Liquid Glass; any other
// material is presented as Soft Frost.
bool liquidGlass(DockMaterial material)
{
    return material == DockMaterial::mooryGlass || material == DockMaterial::glass || material == DockMaterial::solid;
}

} // namespace

// The system's state matters only when the appearance is set to follow it; an explicit light or
// dark choice ignores systemIsDark.
bool GlassAppearanceSettings::darkTheme(DockAppearance appearance, bool systemIsDark)
{
    return appearance == DockAppearance::dark || (appearance == DockAppearance::system && systemIsDark);
}

// Gives the backing to show, which can differ from the stored one. One stored default serves both
// themes: in light, an uncustomized standardBacking is shown as lightStandardBacking, while in
// dark it is shown as it is. A customized value, or any stored value other than the standard, is
// shown clamped in both themes. Nothing is written back, so switching theme leaves the stored
// value alone.
double GlassAppearanceSettings::displayedBacking(const DockConfiguration& configuration, bool dark)
{
    const double stored = configuration.glassSettings ? configuration.glassSettings->widgetBacking : standardBacking;
    const bool customized = configuration.glassSettings && configuration.glassSettings->widgetBackingCustomized == true;
    if (!dark && !customized && stored == standardBacking)
        return lightStandardBacking;
    return GlassBacking::clamped(stored);
}

// Rounds to a tenth of a percent and drops the decimal when it is zero: 0.04 gives 40 / 10 = 4 and
// "4%", while 0.125 gives 125 / 10 = 12.5 and "12.5%". The locale chooses the decimal separator.
QString GlassAppearanceSettings::backingLabel(double backing)
{
    const double tenths = std::round(backing * 1000) / 10;
    const QLocale locale;
    const QString number = tenths == std::trunc(tenths) ? locale.toString(qint64(tenths))
                                                        : locale.toString(tenths, 'f', 1);
    return number + QLatin1Char('%');
}

// Folds each material onto one of the two the picker offers, so a dock stored as mooryGlass or
// solid still has a selected choice. Only the display is folded; the stored material stays until
// the user picks.
DockMaterial GlassAppearanceSettings::shownSurface(DockMaterial material)
{
    return liquidGlass(material) ? DockMaterial::glass : DockMaterial::frosted;
}

QString GlassAppearanceSettings::materialDescription(DockMaterial material)
{
    // The native liquid glass is never available here, so the first form
    // ("native transparency and refraction") is never shown.
    if (liquidGlass(material))
        return QStringLiteral("Liquid Glass uses native frost on this version of the system");
    return QStringLiteral("Soft Frost · a softly blurred native material");
}

// Builds the backing section, which lives as long as the widget, and leaves the theme section to
// the closing refresh. The theme observer and the system appearance are held by reference and read
// on later refreshes, so both must outlive this widget.
GlassAppearanceSettings::GlassAppearanceSettings(DockStore& store, DockThemeObserver& theme,
                                                 SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_theme(theme)
    , m_systemAppearance(appearance)
{
    setObjectName(QStringLiteral("GlassAppearanceSettings"));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(16);

    auto* backing = new SettingsSection(QStringLiteral("Widget backing"), this);
    auto* heading = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("White backing"), backing);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    words->addWidget(title);
    words->addWidget(settingsCaption(
        QStringLiteral("At 0%, widgets have no resting fill or rim. Higher values add a white layer behind each widget; "
                       "content and the outer dock material stay unchanged."),
        backing));
    heading->addLayout(words, 1);
    m_badge = new QLabel(backing);
    QFont badgeFont = m_badge->font();
    badgeFont.setPixelSize(14);
    badgeFont.setWeight(QFont::Medium);
    m_badge->setFont(badgeFont);
    // A style sheet replaces the palette's ink, so it names the ink too.
    const QColor fill = SettingsStyle::hover();
    const QColor ink = SettingsStyle::primary();
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); background: rgba(%5, %6, %7, %8); "
                                          "border-radius: 7px; padding: 6px 10px; }")
                               .arg(ink.red())
                               .arg(ink.green())
                               .arg(ink.blue())
                               .arg(ink.alphaF())
                               .arg(fill.red())
                               .arg(fill.green())
                               .arg(fill.blue())
                               .arg(fill.alphaF()));
    heading->addWidget(m_badge, 0, Qt::AlignTop);
    backing->addContent(heading);

    // The slider reads displayedBacking rather than the stored value, so its handle agrees with
    // the badge when light mode substitutes its own default. A step of 0.005 is half a percent,
    // which the label's single decimal can show exactly.
    m_backing = new SettingsSlider(
        0, GlassBacking::maximum, 0.005, [this] { return displayedBacking(live(), dark()); },
        [this](double value) {
            editGlass([value](DockGlassSettings& glass) {
                glass.widgetBacking = GlassBacking::clamped(value);
                // Without the flag, a light-mode user who drags to exactly standardBacking would
                // see the slider jump to lightStandardBacking, as displayedBacking would take the
                // value for the untouched default.
                glass.widgetBackingCustomized = true;
            });
        },
        backing);
    m_backing->setAccessibleName(QStringLiteral("White widget backing"));
    m_backing->setObjectName(QStringLiteral("widget-white-backing"));
    backing->addContent(m_backing);
    auto* ends = new QHBoxLayout;
    ends->addWidget(mutedText(QStringLiteral("None"), 10, backing));
    ends->addStretch(1);
    ends->addWidget(mutedText(QStringLiteral("30%"), 10, backing));
    backing->addContent(ends);
    auto* footer = new QHBoxLayout;
    m_caption = settingsCaption(QString(), backing);
    footer->addWidget(m_caption, 1);
    m_useDefault = new QPushButton(QStringLiteral("Use default"), backing);
    // Stores the standard value in either theme and empties the flag, which is the state
    // defaultBacking recognises. In light mode the slider then shows lightStandardBacking, and
    // refresh disables this button.
    connect(m_useDefault, &QPushButton::clicked, this, [this] {
        editGlass([](DockGlassSettings& glass) {
            glass.widgetBacking = standardBacking;
            glass.widgetBackingCustomized.reset();
        });
    });
    footer->addWidget(m_useDefault);
    backing->addContent(footer);
    m_stack->addWidget(backing);

    // Three things can change what is shown: the configuration, the system's theme and the
    // system's appearance settings, such as Reduce Transparency. All go through the same full
    // refresh.
    connect(&store, &DockStore::configurationChanged, this, &GlassAppearanceSettings::refresh);
    connect(&theme, &DockThemeObserver::systemIsDarkChanged, this, &GlassAppearanceSettings::refresh);
    connect(&appearance, &SystemAppearance::settingsChanged, this, &GlassAppearanceSettings::refresh);
    // Must come last: refresh uses the badge, slider, caption and button created above, and it
    // builds the first theme section.
    refresh();
}

// Returns a copy, so callers can edit it freely and nothing changes until write. Once the store is
// gone the standard configuration stands in, which keeps the getters working.
DockConfiguration GlassAppearanceSettings::live() const
{
    return m_store ? m_store->configuration() : DockConfiguration::standard();
}

bool GlassAppearanceSettings::dark() const
{
    return darkTheme(live().appearance, m_theme.systemIsDark());
}

void GlassAppearanceSettings::write(const DockConfiguration& configuration)
{
    if (m_store)
        m_store->setConfiguration(configuration);
}

// Applies one change to a copy of the current glass settings and writes the whole configuration
// back, so fields that the change leaves alone keep their live values. Afterwards glassSettings is
// always present, even if it was empty before.
void GlassAppearanceSettings::editGlass(const std::function<void(DockGlassSettings&)>& change)
{
    DockConfiguration edited = live();
    DockGlassSettings glass = edited.glass();
    change(glass);
    edited.glassSettings = glass;
    write(edited);
}

// Replaces the theme section only when the effective theme differs from the one last built.
// Refresh calls this on every configuration change, so the early return is what keeps a slider
// alive while its own drag is writing values. The section's controls edit the material and glass
// settings, not the appearance, so their edits do not bring about its deletion.
void GlassAppearanceSettings::buildThemeSection()
{
    const bool isDark = dark();
    if (m_builtDark == isDark)
        return;
    m_builtDark = isDark;
    if (m_themeSection)
        delete m_themeSection;
    // These widgets were children of the deleted section, so the pointers would dangle. The dark
    // section creates none of them, and refresh takes a null m_surface to mean that there are no
    // light controls to update.
    m_surface = m_clarity = nullptr;
    m_brightness = nullptr;
    m_description = nullptr;
    m_reset = nullptr;
    m_shadow = nullptr;
    m_warning = nullptr;

    if (isDark) {
        m_themeSection = new SettingsSection(QStringLiteral("Dark Mode · charcoal"), this);
        auto* line = new QLabel(QStringLiteral("A quiet charcoal surface with crisp controls."), m_themeSection);
        line->setWordWrap(true);
        m_themeSection->addContent(line);
        m_themeSection->addContent(settingsCaption(
            QStringLiteral("Glass preferences are saved for Light Mode. Adjust widget backing below for more "
                           "definition in either theme."),
            m_themeSection));
        // Index 0 keeps the theme section above the backing section, which is already in the
        // layout.
        m_stack->insertWidget(0, m_themeSection);
        return;
    }

    m_themeSection = new SettingsSection(QStringLiteral("Light Mode"), this);
    SystemAppearance& appearance = m_systemAppearance;
    m_surface = makeSettingsChoices<DockMaterial>(
        appearance, QStringLiteral("Surface"),
        {{DockMaterial::glass, QStringLiteral("Liquid Glass")}, {DockMaterial::frosted, QStringLiteral("Soft Frost")}},
        [this] { return shownSurface(live().material); },
        [this](const DockMaterial& material) {
            // Only the material changes here. It is a field of the configuration itself, not of
            // its glass settings, so this edit does not go through editGlass.
            DockConfiguration edited = live();
            edited.material = material;
            write(edited);
        },
        m_themeSection);
    m_themeSection->addContent(m_surface);
    m_clarity = makeSettingsChoices<GlassClarity>(
        appearance, QStringLiteral("Glass clarity"),
        {{GlassClarity::clear, QStringLiteral("Clear")}, {GlassClarity::soft, QStringLiteral("Soft")}},
        [this] { return live().glass().clarity; },
        [this](const GlassClarity& clarity) { editGlass([clarity](DockGlassSettings& glass) { glass.clarity = clarity; }); },
        m_themeSection);
    m_themeSection->addContent(m_clarity);
    // Runs from 0 to 0.08 in steps of 0.01, so the row reads "0%" to "8%" through wholePercent.
    m_brightness = new SettingsSliderRow(
        QStringLiteral("Glass brightness"), 0, 0.08, 0.01, [this] { return live().glass().lightTint(); },
        [this](double tint) { editGlass([tint](DockGlassSettings& glass) { glass.setLightTint(tint); }); },
        wholePercent, {.title = 115, .value = 42, .valueAlignment = Qt::AlignCenter, .captionFont = false},
        m_themeSection);
    m_themeSection->addContent(m_brightness);
    m_themeSection->addContent(
        settingsCaption(QStringLiteral("Clear glass with zero brightness lets the desktop show through. Widget backing "
                                       "adds definition separately."),
                        m_themeSection));
    auto* footer = new QHBoxLayout;
    m_description = mutedText(QString(), 10, m_themeSection);
    footer->addWidget(m_description, 1);
    m_reset = new QPushButton(QStringLiteral("Reset glass"), m_themeSection);
    connect(m_reset, &QPushButton::clicked, this, &GlassAppearanceSettings::resetGlass);
    footer->addWidget(m_reset);
    m_themeSection->addContent(footer);
    m_shadow = new SettingsToggle(QStringLiteral("Soft dock shadow"), m_themeSection);
    // Listens to clicked, not toggled: refresh calls setChecked, which emits toggled but not
    // clicked, so syncing the switch from the store does not write back to it.
    connect(m_shadow, &QAbstractButton::clicked, this,
            [this](bool on) { editGlass([on](DockGlassSettings& glass) { glass.shadow = on; }); });
    m_themeSection->addContent(m_shadow);
    m_warning = new QLabel(QStringLiteral("The system's Reduce Transparency is on. A solid surface is used for "
                                          "readability; your glass preferences are saved."),
                           m_themeSection);
    m_warning->setWordWrap(true);
    QFont warningFont = m_warning->font();
    warningFont.setPixelSize(11);
    m_warning->setFont(warningFont);
    QPalette warningInk = m_warning->palette();
    warningInk.setColor(QPalette::WindowText, WidgetStyle::orange());
    m_warning->setPalette(warningInk);
    m_themeSection->addContent(m_warning);
    m_stack->insertWidget(0, m_themeSection);
}

// Returns the glass settings to their defaults but keeps the user's widget backing and its
// customized flag, since those belong to the other section. The surface choice also stays, as the
// material lies outside glassSettings. If no glass settings were stored, the backing is put back
// as standardBacking with an empty flag, which still counts as default.
void GlassAppearanceSettings::resetGlass()
{
    const DockConfiguration before = live();
    const double backing = before.glassSettings ? before.glassSettings->widgetBacking : standardBacking;
    const std::optional<bool> customized =
        before.glassSettings ? before.glassSettings->widgetBackingCustomized : std::nullopt;
    // Three assignments, as the user's backing is put back after the
    // defaults; the store saves once after its quiet period.
    DockConfiguration edited = before;
    edited.glassSettings = DockGlassSettings{};
    write(edited);
    edited.glassSettings->widgetBacking = backing;
    write(edited);
    edited.glassSettings->widgetBackingCustomized = customized;
    write(edited);
}

// Brings every control into line with the store, and does nothing once the store is gone. The
// theme section comes first because building it may delete or create the widgets that are updated
// next.
void GlassAppearanceSettings::refresh()
{
    if (!m_store)
        return;
    buildThemeSection();
    const DockConfiguration configuration = live();
    // m_surface stands for the whole light section: its controls are created together and cleared
    // together, so one test covers them all.
    if (m_surface) {
        m_surface->refresh();
        m_clarity->refresh();
        m_brightness->sync();
        m_description->setText(materialDescription(configuration.material));
        m_shadow->setChecked(configuration.glass().shadow);
        m_warning->setVisible(m_systemAppearance.reduceTransparency());
    }
    m_backing->sync();
    const double shown = displayedBacking(configuration, dark());
    m_badge->setText(backingLabel(shown));
    m_backing->setAccessibleDescription(backingLabel(shown));
    // Judged by the stored state, not by the percentage shown, so a value the user set by hand
    // keeps "Use default" enabled even when it equals the default on show.
    const bool standard = defaultBacking(configuration);
    m_caption->setText(standard ? QStringLiteral("Default · 4% in Light Mode, 15% in Dark Mode.")
                                : QStringLiteral("Applies to Light and Dark Mode."));
    m_useDefault->setEnabled(!standard);
}

// Lays out the scrolling page, with the theme picker first and the glass controls below it. The
// store must already have a theme observer, because store.theme() is dereferenced while the page
// is being built.
DockAppearanceSettings::DockAppearanceSettings(DockStore& store, SystemAppearance& appearance, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("DockAppearanceSettings"));
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("DockAppearanceSettings.content"));
    QWidget* content = stack->parentWidget();
    auto* theme = new SettingsSection(QStringLiteral("Dock theme"), content);
    // The picker's callbacks hold this guarded pointer instead of the reference, so if the store
    // is destroyed first the getter falls back to dark and a pick does nothing.
    QPointer<DockStore> guarded(&store);
    // The theme always belongs to the live dock, whatever profile the
    // window was opened for.
    m_appearance = makeSettingsChoices<DockAppearance>(
        appearance, QStringLiteral("Appearance"),
        {{DockAppearance::light, QStringLiteral("Light · glass")},
         {DockAppearance::dark, QStringLiteral("Dark · charcoal")},
         {DockAppearance::system, QStringLiteral("System")}},
        [guarded] { return guarded ? guarded->configuration().appearance : DockAppearance::dark; },
        [guarded](const DockAppearance& appearance) {
            if (!guarded)
                return;
            // Starting from the current configuration keeps the other settings intact. If the pick
            // changes the effective theme, the glass controls swap their theme section when the
            // store announces the change.
            DockConfiguration edited = guarded->configuration();
            edited.appearance = appearance;
            guarded->setConfiguration(edited);
        },
        theme);
    theme->addContent(m_appearance);
    theme->addContent(settingsCaption(QStringLiteral("One layout in both themes. Dimensions, corners, spacing and "
                                                     "widget order stay exactly the same."),
                                      theme));
    stack->addWidget(theme);
    m_glass = new GlassAppearanceSettings(store, *store.theme(), appearance, content);
    stack->addWidget(m_glass);
    stack->addStretch(1);
    // Keeps the picker right when the theme is changed elsewhere. The glass controls make their
    // own connection to the same signal.
    connect(&store, &DockStore::configurationChanged, m_appearance, &SettingsChoices::refresh);
}

} // namespace pierlane
