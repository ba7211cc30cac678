#include "notch/NotchSurface.h"

namespace pierlane {

NotchSurface::NotchSurface(DockStore& store, NotchPresentation& presentation, NotchPreferences& preferences,
                           std::function<void()> expand, std::function<void()> expandAgents,
                           std::function<void()> collapse, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_presentation(presentation)
    , m_preferences(preferences)
    , m_expand(std::move(expand))
    , m_expandAgents(std::move(expandAgents))
    , m_collapse(std::move(collapse))
{
    setObjectName(QStringLiteral("PierLane.CompanionNotch"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace pierlane
