#pragma once

#include <string>

#include "commands/core/window_services.h"

namespace aviedit::captions {

// The encoding the subtitle flow reads a file in. A file whose bytes settle it (a byte-order
// mark, valid UTF-8) and one that cannot be read are not asked about: the answer is empty,
// the reading by content. For any other the flow asks "Kodolas bekerese", its default
// "Windows-1250": that answer, an empty one or Cancel keeps the reading by content (Windows-1250
// as ever, or a refusal for a file that is not text); any other is the encoding's name as
// iconv knows it ("CP1251", "ISO-8859-2", "UTF-16LE"), checked when the work reads the file.
[[nodiscard]] std::string AskSubtitleEncoding(WindowServices& services, const std::string& path);

// The encoding an answer to the question names; empty for the reading by content.
[[nodiscard]] std::string SubtitleEncodingFromAnswer(const std::string& answer);

}  // namespace aviedit::captions
