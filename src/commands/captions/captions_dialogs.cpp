/*
 * Asks the questions of the two caption menu commands and packs the answers into a parameter
 * struct. Each flow returns either nothing, when it ends early, or a Work that holds its own copy
 * of the struct. Opening the inputs, checking them and burning the captions happen only when that
 * Work runs with a reporter.
 */
#include "commands/captions/captions_dialogs.h"

#include "commands/captions/caption_edge_question.h"
#include "commands/captions/caption_encoding_question.h"
#include "commands/captions/caption_work.h"
#include "commands/core/dialog_inputs.h"

namespace aviedit::captions {

std::optional<Work> Egyfeliatfelillesztse1Click(WindowServices& services, AppState& state) {
  if (!VideoIsOpen(services, state)) return std::nullopt;
  CaptionParams params;
  params.font = services.RunFontDialog();
  params.edge = AskCaptionEdge(services);
  params.text = services.InputBox("Szoveg bekeres", "Szoveg bekeres", "");
  // A refused number asks its box again; the text and the font stay as chosen.
  params.x = AskNumberAgain(services, "x bekerese", "x bekerese", "");
  params.y = AskNumberAgain(services, "y bekerese", "y bekerese", "");
  params.video = state.InputFileName;
  params.expected_header = state.CurrentHeader;
  params.output = services.EditText(EditField::kEdit5);
  params.seconds = EditNumber(services, EditField::kEdit3);
  // Captured by value because params is a local that is gone by the time the Work runs.
  return Work([params](Reporter& reporter) { BurnCaption(OpenCaptionInputs(params), reporter); });
}

std::optional<Work> Subfilealillesztse1Click(WindowServices& services, AppState& state) {
  if (!state.FrameLoaded) {
    services.ShowMessage("Please open an input file");
    return std::nullopt;
  }
  const std::optional<std::string> subtitles = services.RunOpenDialog();
  // Without a chosen file the flow ends here, before any further question.
  if (!subtitles) return std::nullopt;
  SubtitleParams params;
  params.subtitles = *subtitles;
  // Needs the chosen path, so it has to follow the open dialog.
  params.encoding = AskSubtitleEncoding(services, *subtitles);
  params.font = services.RunFontDialog();
  params.edge = AskCaptionEdge(services);
  params.video = state.InputFileName;
  params.expected_header = state.CurrentHeader;
  params.output = services.EditText(EditField::kEdit5);
  params.seconds = EditNumber(services, EditField::kEdit3);
  return Work(
      [params](Reporter& reporter) { BurnSubtitles(OpenSubtitleInputs(params), reporter); });
}

}  // namespace aviedit::captions
