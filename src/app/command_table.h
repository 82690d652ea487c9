#pragma once

#include <span>
#include <stdexcept>

#include "commands/captions/captions_dialogs.h"
#include "commands/core/flow.h"
#include "commands/editing/editing_dialogs.h"
#include "commands/effects/effects_dialogs.h"
#include "commands/pictures/pictures_dialogs.h"
#include "commands/transitions/transitions_dialogs.h"
#include "commands/viewing/viewing_dialogs.h"

namespace aviedit {

// What choosing a command entry does.
enum class EntryKind {
  kSubmenu,  // opens the entries that follow it one level deeper
  kFlow,     // runs its flow: the dialogs now, the work on the job runner
  kExit,     // closes the window, unless a work runs
  kInert,    // nothing at all
  kUndo,     // takes back the opened video's newest in-place change
  kRedo,     // applies the change taken back last again
};

// One command of the window. Its handler is named after it: the object name and "Click".
struct CommandEntry {
  EntryKind kind;
  int depth;            // menus: 0 on the menu bar, 1 in one of its menus, 2 in a submenu
  const char* name;     // the object name of the action, menu or button
  const char* caption;  // UTF-8
  Flow flow = nullptr;  // kFlow only
  const char* shortcut = nullptr;  // one or more key sequences, "; " between them
};

// The menu in the order it shows: an entry belongs to the last entry one level up.
inline constexpr CommandEntry kMenuEntries[] = {
    {EntryKind::kSubmenu, 0, "File1", "File"},
    {EntryKind::kExit, 1, "ExitProgram1", "Exit Program", nullptr, "Ctrl+Q"},
    {EntryKind::kFlow, 1, "Teszt1", "Teszt", &viewing::Teszt1Click},
    {EntryKind::kSubmenu, 0, "Edit2", "Edit"},
    {EntryKind::kFlow, 1, "N2files1files1", "2 Files -> 1 File", &editing::N2files1files1Click},
    {EntryKind::kFlow, 1, "N1File2Files1", "1 File -> 2 Files", &editing::N1File2Files1Click},
    {EntryKind::kSubmenu, 1, "Kp1", "Kép"},
    {EntryKind::kFlow, 2, "LinearFiltering1", "Linear Filtering", &pictures::LinearFiltering1Click},
    {EntryKind::kFlow, 2, "Sharpe1", "Edge Detect", &pictures::Sharpe1Click},
    {EntryKind::kFlow, 2, "Graypicture1", "Gray picture", &pictures::Graypicture1Click},
    {EntryKind::kFlow, 2, "RotatePicture1", "Rotate Picture", &pictures::RotatePicture1Click},
    {EntryKind::kFlow, 2, "Addhue1", "Add hue", &pictures::Addhue1Click},
    {EntryKind::kSubmenu, 1, "Vide1", "Videó"},
    {EntryKind::kFlow, 2, "Blend2pictures1", "Blend 2 pictures", &pictures::Blend2pictures1Click},
    {EntryKind::kFlow, 2, "Resizing1", "Resizing", &pictures::Resizing1Click},
    {EntryKind::kUndo, 1, "Undo1", "Undo", nullptr, "Ctrl+Z"},
    {EntryKind::kRedo, 1, "Redo1", "Redo", nullptr, "Ctrl+Shift+Z; Ctrl+Y"},
    {EntryKind::kSubmenu, 0, "Effect1", "Effect"},
    {EntryKind::kSubmenu, 1, "within2videos1", "with in 2 videos"},
    {EntryKind::kFlow, 2, "Blending1", "Blending", &transitions::Blending1Click},
    {EntryKind::kFlow, 2, "Kocksods1", "Circle", &transitions::Kocksods1Click},
    {EntryKind::kFlow, 2, "Veletlen1", "Veletlen", &transitions::Veletlen1Click},
    {EntryKind::kFlow, 2, "Sztnyils1", "Oldalrol", &transitions::Sztnyils1Click},
    {EntryKind::kFlow, 2, "Kzprl1", "Középről", &transitions::Kzprl1Click},
    {EntryKind::kFlow, 2, "Circle21", "Circle 2", &transitions::Circle21Click},
    {EntryKind::kSubmenu, 1, "withpicturesframes1", "with pictures/frames"},
    {EntryKind::kFlow, 2, "Edgedetect1", "Edge detect", &effects::Edgedetect1Click},
    {EntryKind::kFlow, 2, "LinearFilter1", "Linear Filter", &effects::LinearFilter1Click},
    {EntryKind::kInert, 2, "Hue1", "Hue"},
    {EntryKind::kFlow, 2, "Gray1", "Gray", &effects::Gray1Click},
    {EntryKind::kFlow, 2, "Rotate1", "Rotate", &effects::Rotate1Click},
    {EntryKind::kSubmenu, 1, "FeliratKisrlet1", "Felirat - Kisérlet"},
    {EntryKind::kFlow, 2, "Egyfeliatfelillesztse1", "Egy feliat felillesztése",
     &captions::Egyfeliatfelillesztse1Click},
    {EntryKind::kFlow, 2, "Subfilealillesztse1", "Sub file alá illesztése",
     &captions::Subfilealillesztse1Click},
};

// The buttons below the menu.
inline constexpr CommandEntry kButtonEntries[] = {
    {EntryKind::kFlow, 0, "Button1", "Filenyit", &viewing::Button1Click},
    {EntryKind::kFlow, 0, "Button2", "Jump to frame", &viewing::Button2Click},
    {EntryKind::kFlow, 0, "Button3", "Output filename", &viewing::Button3Click},
};

// True when the menu entries make a tree: the first stands on the menu bar, every entry
// stands at most one level below the submenu before it, and only submenus stand on the
// bar.
[[nodiscard]] constexpr bool IsMenuTree(std::span<const CommandEntry> entries) {
  int deepest_open = -1;  // the depth of the entries the last submenu opens, less one
  for (const CommandEntry& entry : entries) {
    if (entry.depth < 0 || entry.depth > deepest_open + 1) return false;
    if (entry.depth == 0 && entry.kind != EntryKind::kSubmenu) return false;
    deepest_open = entry.kind == EntryKind::kSubmenu ? entry.depth : entry.depth - 1;
  }
  return true;
}
static_assert(IsMenuTree(kMenuEntries));

// The entry that runs `flow`. Every handler of the window names a flow of the table (the
// window's tests run each one), so a flow that is not there is a caller's bug.
[[nodiscard]] inline const CommandEntry& EntryOf(Flow flow) {
  for (const std::span<const CommandEntry> table :
       {std::span<const CommandEntry>(kMenuEntries),
        std::span<const CommandEntry>(kButtonEntries)}) {
    for (const CommandEntry& entry : table) {
      if (entry.flow == flow) return entry;
    }
  }
  throw std::logic_error("Internal error: no command entry runs this flow");
}

}  // namespace aviedit
