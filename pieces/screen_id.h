#pragma once
// The screens of the program. The shell is a loop over screens: each screen
// draws, reads and returns the next one, so the stack never grows however
// often the user comes back to the menu.

namespace korvan {

enum class ScreenId {
  kTitle,
  kMainMenu,
  kExitQuestion,
  kLabelEntryForm,
  kCorrectnessQuestion,
  kSaveQuestion,
  kSaveNameEntry,
  kPrintCopies,
  kSavedLabelView,
  kMakeMailingList,
  kPrintMailingList,
};

}  // namespace korvan
