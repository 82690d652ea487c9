#include "commands/captions/caption_edge_question.h"

#include <algorithm>

#include "commands/core/number_parsing.h"
#include "formats/errors.h"

namespace aviedit::captions {

CaptionEdge CaptionEdgeFromAnswer(std::string answer) {
  CaptionEdge edge;
  bool shadow = false;
  if (!answer.empty() && (answer.back() == 's' || answer.back() == 'S')) {
    shadow = true;
    answer.pop_back();
  }
  const std::int32_t outline = answer.empty() ? 0 : ParseInteger(answer);
  if (outline < 0 || outline > 100) {
    throw Error("The outline must be from 0 to 100 pixels: " + std::to_string(outline));
  }
  edge.outline = static_cast<int>(outline);
  edge.shadow = shadow ? std::max(edge.outline, 1) : 0;
  return edge;
}

CaptionEdge AskCaptionEdge(WindowServices& services) {
  return CaptionEdgeFromAnswer(services.InputBox("Korvonal bekerese", "Korvonal bekerese", "0"));
}

}  // namespace aviedit::captions
