#pragma once

#include <string>

#include "commands/captions/caption_render.h"
#include "commands/core/window_services.h"

namespace aviedit::captions {

// The outline question the caption flows ask after the font dialog: "Korvonal bekerese",
// its default "0" (no outline, the pixels of a caption as they always were). The answer is
// the outline in pixels, an "s" behind it adds a shadow as far as the outline is wide (at
// least 1 pixel) and an "a" smooths the glyphs' edges (antialiasing), each letter once, in
// either order, in either case: "0", "2", "2s", "0s", "2sa", "a"; an empty number is 0. A
// number that does not parse throws NumberError.
[[nodiscard]] CaptionEdge AskCaptionEdge(WindowServices& services);

// The edge an answer to the outline question asks for.
[[nodiscard]] CaptionEdge CaptionEdgeFromAnswer(std::string answer);

}  // namespace aviedit::captions
