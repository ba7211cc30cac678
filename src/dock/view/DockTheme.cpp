/*
 * Settles dark or light once at construction, then rewrites the material, opacity and glass
 * settings of a copied configuration to suit, leaving the caller's own untouched.
 */
#include "dock/view/DockTheme.h"

namespace pierlane {

namespace {

DockMaterial lightMaterial(DockMaterial material)
{
    switch (material) {
    case DockMaterial::desktopGlass:
    case DockMaterial::frosted:
        return DockMaterial::frosted;
    case DockMaterial::mooryGlass:
    case DockMaterial::glass:
    case DockMaterial::solid:
        return DockMaterial::glass;
    }
    // Reached only by a value that has no case above; with no default label, compilers can warn
    // when a new material is left out of the switch.
    return DockMaterial::glass;
}

} // namespace

DockTheme::DockTheme(DockAppearance appearance, bool systemIsDark)
    : m_isDark(appearance == DockAppearance::dark || (appearance == DockAppearance::system && systemIsDark))
{
}

DockConfiguration DockTheme::surfaceConfiguration(const DockConfiguration& configuration) const
{
    DockConfiguration surface = configuration;
    DockGlassSettings glass = configuration.glass();
    if (m_isDark) {
        surface.material = DockMaterial::solid;
        surface.opacity = 1.0;
        glass.shadow = true;
    } else {
        surface.material = lightMaterial(configuration.material);
        glass.tint = 0;
    }
    surface.glassSettings = glass;
    return surface;
}

} // namespace pierlane
