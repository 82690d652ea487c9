#pragma once

#include <optional>

#include "commands/core/flow.h"
#include "commands/core/window_services.h"
#include "commands/transitions/transition_mask.h"

namespace aviedit::transitions {

// The flow every transition shares: the opened video, a second video from the open dialog,
// then the transition length from "Attunesi ido"; the work joins them with a transition of
// the kind given.
[[nodiscard]] std::optional<Work> TransitionFlow(WindowServices& services, const AppState& state,
                                                 TransitionKind kind);

// TransitionFlow for one kind, as a flow of the window.
template <TransitionKind kKind>
[[nodiscard]] std::optional<Work> KindFlow(WindowServices& services, AppState& state) {
  return TransitionFlow(services, state, kKind);
}

// The dialog flows of the menu commands, one a transition kind: each asks its inputs through
// the window services and returns the file work to run, or nothing when it ended in its
// dialogs.
using FlowFunction = std::optional<Work>(WindowServices&, AppState&);
inline constexpr FlowFunction& Blending1Click = KindFlow<TransitionKind::kBlend>;
inline constexpr FlowFunction& Kocksods1Click = KindFlow<TransitionKind::kCircle>;
inline constexpr FlowFunction& Veletlen1Click = KindFlow<TransitionKind::kDissolve>;
inline constexpr FlowFunction& Sztnyils1Click = KindFlow<TransitionKind::kWipe>;
inline constexpr FlowFunction& Kzprl1Click = KindFlow<TransitionKind::kWipeSides>;
inline constexpr FlowFunction& Circle21Click = KindFlow<TransitionKind::kDisc>;

}  // namespace aviedit::transitions
