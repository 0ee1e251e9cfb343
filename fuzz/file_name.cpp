// The name-forming rule over arbitrary typed text, under several current
// directories, for both extensions the flows append.
//
// Properties: a refusal is 64 or 68 and nothing else; an accepted name is
// upper case, holds no refused character, has a last component of one to
// eight characters, a dot and the extension, and is at most 129 characters
// counting what was typed; formed again as an absolute name it gives itself;
// the case of the letters typed changes nothing; the current directory's own
// characters are never checked or counted; a wildcard is never accepted in a
// file name, and the listing pattern forms a name without one the same way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/run_time_error.h"
#include "files/file_name.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

// A formed path, or the number of the error raised.
using Outcome = std::variant<DosPath, int>;

Outcome Form(const Text& typed, const Text& extension, const DosPath& directory) {
  try {
    return FormFileName(typed, extension, directory);
  } catch (const RunTimeError& error) {
    KORVAN_CHECK(error.number == kBadFileName || error.number == kDeviceUnavailable,
                 "a name is refused with 64 or 68 only");
    return error.number;
  }
}

Outcome FormAsPattern(const Text& typed, const DosPath& directory) {
  try {
    FormedPattern formed = FormPattern(typed, directory);
    DosPath path = std::move(formed.directory);
    path.push_back(std::move(formed.name));
    return path;
  } catch (const RunTimeError& error) {
    KORVAN_CHECK(error.number == kBadFileName || error.number == kDeviceUnavailable,
                 "a pattern is refused with 64 or 68 only");
    return error.number;
  }
}

bool IsRefusedCharacter(unsigned char c) {
  return c < 0x20 || c >= 0x7F || std::string_view("\"+,:;<=>[]|*?\\/").find(static_cast<char>(c)) != std::string_view::npos;
}

Text UpperLetters(Text text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

Text LowerLetters(Text text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A component the rule can give: upper case, no refused character, one to
// eight characters and at most one dot that neither begins nor ends it.
void CheckFormedComponent(const Text& component) {
  KORVAN_CHECK(!component.empty(), "no formed component is empty");
  KORVAN_CHECK(component.front() != '.' && component.back() != '.', "no formed component begins or ends with a dot");
  const std::size_t dot = component.find('.');
  KORVAN_CHECK(dot == Text::npos || component.find('.', dot + 1) == Text::npos, "a formed component has one dot at most");
  KORVAN_CHECK((dot == Text::npos ? component.size() : dot) <= 8, "a formed component's base is eight characters at most");
  for (char c : component) {
    KORVAN_CHECK(!(c >= 'a' && c <= 'z'), "formed names are upper case");
    KORVAN_CHECK(c == '.' || !IsRefusedCharacter(static_cast<unsigned char>(c)), "formed names hold no refused character");
  }
}

std::size_t FullLength(const DosPath& path) {
  std::size_t length = 2;  // "C:"
  for (const Text& component : path) length += 1 + component.size();
  return length;
}

Text AbsoluteName(const DosPath& path, char separator) {
  Text name = "C:";
  for (const Text& component : path) name += separator + component;
  return name;
}

// The current directories put in front: the root, clean ones, and one that
// only the host could have made (lower case, a byte above 7Fh, long names).
const DosPath kRoot = {};
const DosPath kOneDeep = {"WORK"};
const DosPath kThreeDeep = {"HOME", "USER", "LABELS"};
const DosPath kAsHostStores = {"home", "jos\x82", "a directory name far longer than eight characters"};
// Stand-ins of the same depth that no typed text can produce.
const DosPath kStandIns = {"\x01", "\x02", "\x03"};

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  const std::uint8_t choice = in.Next();
  const Text extension = (choice & 1) ? ".lpi" : ".LP1";
  const Text typed = in.Rest();
  const bool wildcard = typed.find_first_of("*?") != Text::npos;

  for (const DosPath* directory : {&kRoot, &kOneDeep, &kThreeDeep}) {
    const Outcome outcome = Form(typed, extension, *directory);
    KORVAN_CHECK(Form(UpperLetters(typed), extension, *directory) == outcome, "upper-casing the typed letters changes nothing");
    KORVAN_CHECK(Form(LowerLetters(typed), extension, *directory) == outcome, "lower-casing the typed letters changes nothing");
    if (!wildcard)
      KORVAN_CHECK(FormAsPattern(typed + extension, *directory) == outcome,
                   "a pattern without wildcards forms as the file name does");
    const DosPath* path = std::get_if<DosPath>(&outcome);
    if (!path) continue;
    KORVAN_CHECK(!wildcard, "a file name with * or ? is refused");
    KORVAN_CHECK(!path->empty(), "a formed file name has a last component");
    for (const Text& component : *path) CheckFormedComponent(component);
    const Text& last = path->back();
    const std::size_t dot = last.find('.');
    KORVAN_CHECK(dot != Text::npos && last.substr(dot) == UpperLetters(extension),
                 "the last component ends with the extension, upper case");
    KORVAN_CHECK(dot >= 1, "the last component has a base");
    if (directory == &kRoot) KORVAN_CHECK(FullLength(*path) <= 129, "a formed name is 129 characters at most");

    // The result, typed again from the root, forms to itself; past 129
    // characters (a deep current directory) the same text is refused.
    DosPath again = *path;
    again.back().resize(dot);
    for (char separator : {'\\', '/'}) {
      const Text absolute = AbsoluteName(again, separator);
      const Outcome reformed = Form(absolute, extension, kThreeDeep);
      if (FullLength(*path) <= 129) {
        KORVAN_CHECK(reformed == outcome, "a formed name formed again as an absolute name gives itself");
        KORVAN_CHECK(Form(LowerLetters(absolute), extension, kOneDeep) == outcome,
                     "the absolute name in lower case forms to the same");
      } else {
        KORVAN_CHECK(reformed == Outcome(kBadFileName), "an absolute name of more than 129 characters is refused with 64");
      }
    }
  }

  // The current directory as the host stores it is neither checked nor
  // counted: the outcome is the one with stand-ins of the same depth, the
  // stand-ins that survive replaced by the host's names.
  Outcome hosted = Form(typed, extension, kAsHostStores);
  Outcome standIn = Form(typed, extension, kStandIns);
  if (DosPath* path = std::get_if<DosPath>(&standIn)) {
    std::size_t typedLength = 2;
    for (std::size_t i = 0; i < path->size(); ++i) {
      if (i < kStandIns.size() && (*path)[i] == kStandIns[i]) {
        (*path)[i] = kAsHostStores[i];
      } else {
        CheckFormedComponent((*path)[i]);
        typedLength += 1 + (*path)[i].size();
      }
    }
    KORVAN_CHECK(typedLength <= 129, "what was typed forms at most 129 characters");
  }
  KORVAN_CHECK(hosted == standIn, "the current directory's own names are neither checked nor counted");
  return 0;
}
