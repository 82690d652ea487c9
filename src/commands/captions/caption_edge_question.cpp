/*
 * Turns the typed answer to the outline question into a CaptionEdge: the letters are taken off the
 * end first, and what is left is read as the outline in pixels.
 */
#include "commands/captions/caption_edge_question.h"

#include <algorithm>
#include <cctype>

#include "commands/core/number_parsing.h"
#include "formats/errors.h"

namespace aviedit::captions {

CaptionEdge CaptionEdgeFromAnswer(std::string answer) {
  CaptionEdge edge;
  bool shadow = false;
  // The letters behind the number, each once, in either order.
  while (!answer.empty()) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(answer.back())));
    // A repeated letter ends the loop and stays in the text: "2ss" leaves "2s" for ParseInteger.
    if (letter == 's' && !shadow) {
      shadow = true;
    } else if (letter == 'a' && !edge.antialias) {
      edge.antialias = true;
    } else {
      break;
    }
    answer.pop_back();
  }
  const std::int32_t outline = answer.empty() ? 0 : ParseInteger(answer);
  if (outline < 0 || outline > 100) {
    throw Error("The outline must be from 0 to 100 pixels: " + std::to_string(outline));
  }
  edge.outline = static_cast<int>(outline);
  // The shadow follows the checked outline: "2s" gives 2, "0s" gives 1.
  edge.shadow = shadow ? std::max(edge.outline, 1) : 0;
  return edge;
}

CaptionEdge AskCaptionEdge(WindowServices& services) {
  return CaptionEdgeFromAnswer(services.InputBox("Korvonal bekerese", "Korvonal bekerese", "0"));
}

}  // namespace aviedit::captions
