// The token usage of the coding agents: its face, and the source settings in
// its details, both with a way into the notch's usage tab.
#include "widgets/WidgetKindRegistry.h"

#include "agents/AgentActivityService.h"
#include "agents/TokenUsageService.h"
#include "agents/views/TokenUsageConnection.h"
#include "dock/model/DockStore.h"
#include "widgets/TokenUsageWidget.h"

#include <QPointer>

#include <array>

namespace pierlane {

namespace AgentKinds {

WidgetFaceView tokens(const WidgetFaceInputs& in)
{
    if (!in.services.tokenUsage)
        return {};
    DockStore* store = &in.store;
    auto* tokens = new TokenUsageWidget(in.services.tokenUsage, *in.face.metrics, false, in.services.agentActivity,
                                        [store] { WidgetContent::openInNotch(*store); }, in.parent);
    tokens->setEnvironment(in.environment);
    return faceFollowingEnvironment(tokens);
}

WidgetDetailsContent tokensDetails(const WidgetDetailsContext& context)
{
    const QPointer<DockStore> store(context.store);
    const QPointer<TokenUsageService> usage(context.services.tokenUsage);
    const QPointer<AgentActivityService> activity(context.services.agentActivity);
    return {WidgetDetails::viewItem([store, usage, activity](QWidget* parent) -> QWidget* {
        if (!store || !usage)
            return nullptr;
        // Opens the notch on its usage tab, without handing music over.
        auto openInNotch = [store] {
            if (store)
                WidgetContent::openInNotch(*store);
        };
        return new TokenUsageConnection(usage, false, activity, openInNotch, parent);
    })};
}

constexpr std::array rows{
    WidgetKindRow{WidgetKind::tokens, {.face = "TokenUsageWidget", .build = tokens, .details = tokensDetails}},
};

} // namespace AgentKinds

const WidgetKindRegistration* agentWidgetKinds(WidgetKind kind) { return findWidgetKind(AgentKinds::rows, kind); }

} // namespace pierlane
