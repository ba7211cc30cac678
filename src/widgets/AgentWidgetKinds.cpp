// The token usage of the coding agents: its face, and the source settings in
// its details, both with a way into the notch's usage tab.
#include "widgets/WidgetKindRegistry.h"

#include "agents/views/TokenUsageConnection.h"
#include "dock/model/DockStore.h"
#include "widgets/TokenUsageWidget.h"

#include <QPointer>

#include <array>

namespace pierlane {

namespace AgentKinds {

WidgetFaceView tokens(const WidgetFaceInputs& in)
{
    if (!in.store.tokenUsage())
        return {};
    DockStore* store = &in.store;
    auto* tokens = new TokenUsageWidget(in.store.tokenUsage(), *in.face.metrics, false, in.store.agentActivity(),
                                        [store] { WidgetContent::openInNotch(*store); }, in.parent);
    tokens->setEnvironment(in.environment);
    return faceFollowingEnvironment(tokens);
}

WidgetDetailsContent tokensDetails(const WidgetDetailsContext& context)
{
    const QPointer<DockStore> store(context.store);
    return {WidgetDetails::viewItem([store](QWidget* parent) -> QWidget* {
        if (!store)
            return nullptr;
        // Opens the notch on its usage tab, without handing music over.
        auto openInNotch = [store] {
            if (store)
                WidgetContent::openInNotch(*store);
        };
        return new TokenUsageConnection(store->tokenUsage(), false, store->agentActivity(), openInNotch, parent);
    })};
}

constexpr std::array rows{
    WidgetKindRow{WidgetKind::tokens, {.face = "TokenUsageWidget", .build = tokens, .details = tokensDetails}},
};

} // namespace AgentKinds

const WidgetKindRegistration* agentWidgetKinds(WidgetKind kind) { return findWidgetKind(AgentKinds::rows, kind); }

} // namespace pierlane
