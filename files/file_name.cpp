#include "files/file_name.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/run_time_error.h"
#include "console/text.h"

namespace korvan {
namespace {

// The longest full name, drive and colon included.
constexpr std::size_t kLongestName = 129;
constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

constexpr std::array<std::string_view, 8> kDeviceNames = {"KYBD", "SCRN", "CONS", "COM1",
                                                          "COM2", "LPT1", "LPT2", "LPT3"};

bool IsRefused(unsigned char c) {
  return c < 0x20 || c >= 0x7F || std::string_view("\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool IsDeviceForm(const Text& text) {
  if (text.size() < 5 || text[4] != ':') return false;
  const Text device = AsciiUpper(text.substr(0, 4));
  return std::find(kDeviceNames.begin(), kDeviceNames.end(), device) != kDeviceNames.end();
}

// The rule's walk over the typed characters. Components that came from the
// current directory are counted apart: they are not the user's text, so the
// character checks and the length limit leave them alone, but two dots may
// still remove them.
class Former {
 public:
  Former(const Text& text, const DosPath& currentDirectory) {
    if (IsDeviceForm(text)) Raise(kDeviceUnavailable);
    Text rest = text;
    char drive = 'C';
    if (rest.size() >= 2 && rest[1] == ':') {
      drive = AsciiUpper(rest[0]);
      rest.erase(0, 2);
    }
    const bool rooted = !rest.empty() && IsSeparator(rest[0]);
    if (!rooted) {
      // Only drive C: exists, so no other drive has a current directory.
      if (drive != 'C') Raise(kDeviceUnavailable);
      path_ = currentDirectory;
      fromCurrent_ = path_.size();
    }
    for (char c : rest) Take(static_cast<unsigned char>(c));
    endsWithName_ = !component_.empty() && component_ != "." && component_ != "..";
    EndComponent();
    drive_ = drive;
  }

  // The last steps, after the caller's wildcard check: the length, then the
  // drive of a rooted name, which passed the rule but names no drive.
  void Finish() const {
    if (TypedLength() > kLongestName) Raise(kBadFileName);
    if (drive_ != 'C') Raise(kDeviceUnavailable);
  }

  // The last typed component was a name (not a separator, "." or "..").
  bool EndsWithName() const { return endsWithName_; }
  DosPath& Path() { return path_; }
  // True when a typed directory component holds * or ?, also one that a
  // later ".." removed: the typed name holds the wildcard all the same.
  bool WildcardInDirectory() const { return wildcardInDirectory_; }
  bool WildcardInName() const {
    return endsWithName_ && std::any_of(path_.back().begin(), path_.back().end(), IsWildcard);
  }

 private:
  void Take(unsigned char c) {
    if (IsSeparator(static_cast<char>(c))) {
      if (std::any_of(component_.begin(), component_.end(), IsWildcard)) wildcardInDirectory_ = true;
      EndComponent();
      return;
    }
    c = AsciiUpper(c);
    if (IsRefused(c)) Raise(kBadFileName);
    if (c == '.') {
      if (component_.empty() || component_ == ".") {
        component_ += '.';
        return;
      }
      if (component_ == ".." || hasDot_) Raise(kBadFileName);
      hasDot_ = true;
      component_ += '.';
      return;
    }
    if (component_ == "..") Raise(kBadFileName);
    // A lone dot followed by more is a name whose base is empty; refused
    // when the component ends.
    if (component_ == ".") hasDot_ = true;
    if (!hasDot_ && component_.size() == kBaseLength) {
      // The ninth character opens the extension.
      component_ += '.';
      hasDot_ = true;
    }
    component_ += static_cast<char>(c);
  }

  void EndComponent() {
    Text component;
    component.swap(component_);
    hasDot_ = false;
    // An empty component (a leading or doubled separator) and "." name no
    // directory of their own.
    if (component.empty() || component == ".") return;
    if (component == "..") {
      if (path_.empty()) Raise(kBadFileName);
      if (path_.size() == fromCurrent_) --fromCurrent_;
      path_.pop_back();
      return;
    }
    if (component[0] == '.') Raise(kBadFileName);
    // "NAME." is NAME: the extension is empty.
    if (component.back() == '.') component.pop_back();
    path_.push_back(std::move(component));
  }

  // The length of the full name had the user's text been taken from the root.
  std::size_t TypedLength() const {
    std::size_t length = 2;  // "C:"
    for (std::size_t i = fromCurrent_; i < path_.size(); ++i) length += 1 + path_[i].size();
    return std::max<std::size_t>(length, 3);
  }

  DosPath path_;
  std::size_t fromCurrent_ = 0;
  Text component_;
  bool hasDot_ = false;
  bool endsWithName_ = false;
  bool wildcardInDirectory_ = false;
  char drive_ = 'C';
};

// The eleven characters of a name in directory form: the base padded to
// eight, the extension to three; in a pattern * fills the rest with ?.
std::array<char, kBaseLength + kExtensionLength> DirectoryForm(const Text& name, bool pattern) {
  std::array<char, kBaseLength + kExtensionLength> form;
  form.fill(' ');
  const std::size_t dot = name.find('.');
  const auto fill = [&](std::string_view part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      if (pattern && part[i] == '*') {
        std::fill(form.begin() + static_cast<std::ptrdiff_t>(start + i),
                  form.begin() + static_cast<std::ptrdiff_t>(start + width), '?');
        return;
      }
      form[start + i] = AsciiUpper(part[i]);
    }
  };
  const std::string_view whole(name);
  fill(whole.substr(0, dot), 0, kBaseLength);
  if (dot != Text::npos) fill(whole.substr(dot + 1), kBaseLength, kExtensionLength);
  return form;
}

}  // namespace

DosPath FormFileName(const Text& typedName, const Text& extension, const DosPath& currentDirectory) {
  Former former(typedName + extension, currentDirectory);
  if (former.WildcardInDirectory() || former.WildcardInName() || !former.EndsWithName()) Raise(kBadFileName);
  former.Finish();
  return std::move(former.Path());
}

FormedPattern FormPattern(const Text& pattern, const DosPath& currentDirectory) {
  Former former(pattern, currentDirectory);
  if (former.WildcardInDirectory()) Raise(kBadFileName);
  former.Finish();
  FormedPattern formed;
  formed.directory = std::move(former.Path());
  if (former.EndsWithName()) {
    formed.name = std::move(formed.directory.back());
    formed.directory.pop_back();
  } else {
    formed.name = "*.*";
  }
  return formed;
}

bool FitsEightDotThree(const Text& name) {
  const std::size_t dot = name.find('.');
  const std::size_t base = dot == Text::npos ? name.size() : dot;
  if (base == 0 || base > kBaseLength) return false;
  if (dot != Text::npos) {
    const std::size_t extension = name.size() - dot - 1;
    if (extension == 0 || extension > kExtensionLength || name.find('.', dot + 1) != Text::npos) return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return c != '.' && (IsRefused(code) || IsSeparator(c) || IsWildcard(c));
  });
}

bool MatchesWildcard(const Text& patternName, const Text& name) {
  const auto want = DirectoryForm(patternName, true);
  const auto have = DirectoryForm(name, false);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

}  // namespace korvan
