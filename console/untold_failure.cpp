#include "console/untold_failure.h"

namespace korvan {
namespace {

std::string Counted(int count, const Task& task) {
  return std::to_string(count).append(" ").append(count == 1 ? task.unit : task.units);
}

}  // namespace

std::string UntoldFailureText(const Task& task, const RunTimeError& error, std::optional<int> failedPiece) {
  std::string text = task.what;
  const bool printerError = error.origin == ErrorOrigin::kPrinter;
  if (task.unit.empty() || (task.at == 0 && !printerError)) {
    // Nothing of it was done: the file could not be opened, say.
    text += " failed";
  } else if (printerError && !failedPiece) {
    // Every part went to the printer; the job failed as it was finished.
    text.append(" failed as the job ended, after ").append(Counted(task.of > 0 ? task.of : task.at, task));
  } else {
    const int at = printerError && failedPiece ? *failedPiece : task.at;
    text.append(" stopped at ").append(task.unit).append(" ").append(std::to_string(at));
    if (task.of > 0) text.append(" of ").append(std::to_string(task.of));
  }
  text.append(": ").append(ErrorMessage(error.number));
  if (!error.reason.empty()) text.append(" (").append(error.reason).append(")");
  return text;
}

}  // namespace korvan
