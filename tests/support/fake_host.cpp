#include "tests/support/fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef KORVAN_FAKE_HOST_GTEST
#include <gtest/gtest.h>
#endif

#include "console/end_report.h"

namespace korvan::testing {

namespace {

// Every ScriptedKeys alive, for the runs made in a child process.
std::vector<ScriptedKeys*>& LiveScripts() {
  static std::vector<ScriptedKeys*> live;
  return live;
}

}  // namespace

ScriptedKeys::ScriptedKeys() { LiveScripts().push_back(this); }

ScriptedKeys::~ScriptedKeys() {
  ReportUnrunChecks();
  std::erase(LiveScripts(), this);
}

void ScriptedKeys::ReportUnrunChecks() {
  if (checks.empty()) return;
  std::size_t left = 0;
  for (const auto& [index, due] : checks) left += due.size();
  checks.clear();
  const std::string message = std::to_string(left) + " Then check(s) never ran: the program read no key after them";
#ifdef KORVAN_FAKE_HOST_GTEST
  ADD_FAILURE() << message;
#else
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
#endif
}

void ReportEveryUnrunCheck() {
  for (ScriptedKeys* keys : LiveScripts()) keys->ReportUnrunChecks();
}

void DropEveryUnrunCheck() {
  for (ScriptedKeys* keys : LiveScripts()) keys->checks.clear();
}

KeyEvent ScriptedKeys::NextKey() {
  if (auto found = checks.find(taken); found != checks.end()) {
    auto due = std::move(found->second);
    checks.erase(found);
    for (auto& check : due) check();
  }
  if (script.empty()) return KeyEvent{KeyEvent::Kind::kEndOfInput, {}};
  const ScriptedEvent event = script.front();
  script.pop_front();
  ++taken;
  switch (event.kind) {
    case ScriptedEvent::Kind::kKey: break;
    case ScriptedEvent::Kind::kEndOfInput: return KeyEvent{KeyEvent::Kind::kEndOfInput, {}};
    case ScriptedEvent::Kind::kTerminate: EndBySignal(event.signal);
  }
  return KeyEvent{KeyEvent::Kind::kKey, event.key};
}

bool ScriptedKeys::KeyWaiting() {
  return !script.empty() && script.front().kind != ScriptedEvent::Kind::kTerminate && !checks.contains(taken);
}

ScriptedKeys& ScriptedKeys::Type(const std::string& text) {
  for (char c : text) script.push_back({ScriptedEvent::Kind::kKey, Key::Character(static_cast<std::uint8_t>(c))});
  return *this;
}

ScriptedKeys& ScriptedKeys::Press(Key key) {
  script.push_back({ScriptedEvent::Kind::kKey, key});
  return *this;
}

ScriptedKeys& ScriptedKeys::Terminate(int signal) {
  script.push_back({ScriptedEvent::Kind::kTerminate, {}, signal});
  return *this;
}

ScriptedKeys& ScriptedKeys::Then(std::function<void()> check) {
  checks[taken + static_cast<int>(script.size())].push_back(std::move(check));
  return *this;
}

TimeOfDay FakeClock::Now() {
  const long long h = hundredthsSinceMidnight % (24LL * 3600 * 100);
  return TimeOfDay{static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60), static_cast<int>(h / 100 % 60),
                   static_cast<int>(h % 100)};
}

void FakeClock::Sleep(int milliseconds) {
  slept += milliseconds;
  hundredthsSinceMidnight += (milliseconds + 9) / 10;
  if (hundredthsSinceMidnight >= 24LL * 3600 * 100) {
    hundredthsSinceMidnight -= 24LL * 3600 * 100;
    ++today.day;  // good enough for tests that cross one midnight
  }
}

void FakeClock::Set(int hours, int minutes, int seconds, int hundredths) {
  hundredthsSinceMidnight = ((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths;
}

PrinterFailure CapturingPrinter::Open() {
  if (open) return PrinterFailure::kNone;
  ++opens;
  if (openFailures > 0) {
    --openFailures;
    return openFailure;
  }
  open = true;
  jobStart_ = bytes.size();
  return PrinterFailure::kNone;
}

PrinterFailure CapturingPrinter::Write(const char* data, std::size_t size, std::size_t& written) {
  ++writes;
  if (atWrite) atWrite(size);
  largestWrite = std::max(largestWrite, size);
  written = size;
  if (failAt >= 0 && static_cast<long long>(bytes.size() + size) > failAt) {
    written = static_cast<std::size_t>(std::max<long long>(failAt - static_cast<long long>(bytes.size()), 0));
    bytes.append(data, written);
    return failure;
  }
  bytes.append(data, size);
  return PrinterFailure::kNone;
}

PrinterFailure CapturingPrinter::PrintLabel(const UnicodeLabel& label) {
  if (!open) return PrinterFailure::kUnavailable;
  std::string captured = "[";
  for (std::size_t line = 0; line < label.size(); ++line) captured += (line == 0 ? "" : "|") + label[line];
  captured += "]";
  if (failAt >= 0 && static_cast<long long>(bytes.size() + captured.size()) > failAt) return failure;
  bytes += captured;
  return PrinterFailure::kNone;
}

PrinterFailure CapturingPrinter::EndRun(bool wasAbandoned) {
  if (atEndRun) atEndRun(wasAbandoned);
  jobs.push_back(bytes.substr(jobStart_));
  abandoned.push_back(wasAbandoned);
  jobStart_ = bytes.size();
  if (!oneJobPerRun) return PrinterFailure::kNone;
  open = false;
  return jobFailure;
}

std::string PrinterFailureName(PrinterFailure failure) {
  switch (failure) {
    case PrinterFailure::kNone: return "None";
    case PrinterFailure::kUnavailable: return "Unavailable";
    case PrinterFailure::kNotReady: return "NotReady";
    case PrinterFailure::kFault: return "Fault";
    case PrinterFailure::kPaperOut: return "PaperOut";
    case PrinterFailure::kIoError: return "IoError";
  }
  return "?";
}

std::vector<std::string> ScreenRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) rows.push_back(RowText(screen, r));
  return rows;
}

std::string RowText(const TextScreen& screen, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length && c <= kColumns; ++c) text += static_cast<char>(screen.CellAt(row, c).code);
  return text;
}

bool RowHasAttribute(const TextScreen& screen, int row, int firstColumn, int lastColumn, std::uint8_t attribute) {
  for (int c = firstColumn; c <= lastColumn; ++c)
    if (screen.CellAt(row, c).attribute != attribute) return false;
  return true;
}

}  // namespace korvan::testing
