#include "convert/mailing.h"

#include <locale.h>
#include <string.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "console/text.h"
#include "console/utf8.h"
#include "convert/contact.h"
#include "convert/cp437_conversion.h"
#include "convert/import_reports.h"

namespace korvan {
namespace {

// The C.UTF-8 locale, for Unicode's case and classes whatever the user's.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// The user's collation, or null where it is the C library's own byte
// order (C, POSIX, C.UTF-8) or cannot be had.
locale_t Collation() {
  static const locale_t locale = [] {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value == nullptr || *value == '\0') continue;
      const std::string_view name(value);
      if (name == "C" || name == "POSIX" || name.starts_with("C.")) return static_cast<locale_t>(nullptr);
      return newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, value, static_cast<locale_t>(nullptr));
    }
    return static_cast<locale_t>(nullptr);
  }();
  return locale;
}

char32_t Lower(char32_t c) {
  const locale_t locale = Utf8Locale();
  return locale != nullptr ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}

// The base letters of Latin-1's and Latin Extended-A's letters
// (U+00C0 to U+017F), for an order without a locale's collation.
constexpr std::string_view kLatin1Bases = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
constexpr std::string_view kLatinExtendedABases =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// Each run of digits after a character that gives its length, so that byte
// order is the order of the numbers ("7" before "10"), in few bytes.
std::string DigitsPadded(std::string_view text) {
  constexpr std::size_t kLongestTold = 16;
  std::string padded;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      padded += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::string_view digits = text.substr(i, end - i);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    padded += static_cast<char>('0' + std::min(digits.size(), kLongestTold));
    padded += digits;
    i = end;
  }
  return padded;
}

// The first line of lines each ended by \n.
std::string_view FirstLine(std::string_view lines) { return lines.substr(0, lines.find('\n')); }

std::string Utf8Of(const Text& line, bool unicode) { return unicode ? line : Cp437ToUtf8(line); }

std::string Listed(const std::vector<std::size_t>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
  return text;
}

}  // namespace

std::string LooseKey(std::string_view utf8) {
  const locale_t locale = Utf8Locale();
  std::string key;
  while (!utf8.empty()) {
    const Utf8Read read = ReadUtf8(utf8);
    const char32_t c = read.kind == Utf8Read::Kind::kCharacter ? read.character : U'?';
    utf8.remove_prefix(std::max<std::size_t>(read.length, 1));
    const auto wide = static_cast<wint_t>(c);
    if (locale != nullptr ? (iswspace_l(wide, locale) || iswpunct_l(wide, locale)) : (c < 0x80 && !std::isalnum(static_cast<int>(c))))
      continue;
    AppendUtf8(Lower(c), key);
  }
  return key;
}

std::vector<std::string> SplitGroups(std::string_view cell) {
  std::vector<std::string> groups;
  const bool google = cell.find(":::") != std::string_view::npos;
  while (!cell.empty()) {
    const std::size_t end = google ? cell.find(":::") : cell.find_first_of(",;");
    std::string group = TrimmedBlanks(cell.substr(0, end));
    if (group.starts_with("* ")) group = TrimmedBlanks(group.substr(2));
    if (!group.empty()) groups.push_back(std::move(group));
    if (end == std::string_view::npos) break;
    cell.remove_prefix(end + (google ? 3 : 1));
  }
  return groups;
}

std::string CollationKey(std::string_view utf8) {
  const std::string padded = DigitsPadded(utf8);
  if (const locale_t collation = Collation()) {
    const std::size_t size = strxfrm_l(nullptr, padded.c_str(), 0, collation);
    std::string key(size + 1, '\0');
    strxfrm_l(key.data(), padded.c_str(), key.size(), collation);
    key.resize(size);
    return key;
  }
  // Letters first without their accents and case, then as written.
  std::string folded;
  for (std::string_view text = padded; !text.empty();) {
    const Utf8Read read = ReadUtf8(text);
    char32_t c = read.kind == Utf8Read::Kind::kCharacter ? read.character : U'?';
    text.remove_prefix(std::max<std::size_t>(read.length, 1));
    if (c >= 0xC0 && c < 0x100) c = static_cast<unsigned char>(kLatin1Bases[c - 0xC0]);
    if (c >= 0x100 && c < 0x180) c = static_cast<unsigned char>(kLatinExtendedABases[c - 0x100]);
    AppendUtf8(Lower(c), folded);
  }
  return folded + '\x01' + padded;
}

Mailing::Mailing(const MailingOptions& options, std::string ownCountry, bool vcard, LabelLines& lines, ImportReports& reports,
                 Emit emit)
    : options_(options), ownCountry_(std::move(ownCountry)), vcard_(vcard), lines_(lines), reports_(reports), emit_(std::move(emit)) {}

std::string Mailing::Where(std::size_t row) const { return (vcard_ ? "the contact at line " : "row ") + std::to_string(row); }

void Mailing::Take(LabelRecord&& label, const Addressee& who, const Source& source, int copies) {
  if (!options_.HoldsLabels()) {
    emit_(label, copies);
    return;
  }
  Held& held = held_.emplace_back();
  held.row = source.row;
  held.copies = copies;
  for (const Text& line : label) held.lines += line + '\n';
  if (options_.households != MailingOptions::Households::kNone) {
    if (who.namesKnown) {
      held.names = lines_.ConvertQuietly(who.given) + '\x1F' + lines_.ConvertQuietly(who.surname);
      held.surnameKey = LooseKey(who.surname);
      held.nameless = who.given.empty() && who.surname.empty();
    } else {
      const std::size_t space = label[0].find_last_of(' ');
      held.surnameKey = LooseKey(Utf8Of(space == std::string::npos ? label[0] : label[0].substr(space + 1), lines_.unicode()));
    }
    held.addressKey = who.addressKey;
    if (held.addressKey.empty())
      for (std::size_t line = 1; line < label.size(); ++line) held.addressKey += LooseKey(Utf8Of(label[line], lines_.unicode()));
  }
  switch (options_.order) {
    case MailingOptions::Order::kFile:
      break;
    case MailingOptions::Order::kName:
      held.sortKey = (who.surname.empty() ? "\x02" : "\x01") + CollationKey(who.surname) + '\0' + CollationKey(who.given);
      break;
    case MailingOptions::Order::kPostcode: {
      // Presorted mail: the user's own country first, then each other,
      // and within one the postal codes in order, those without one last.
      const bool own = who.country.empty() || who.country == ownCountry_;
      held.sortKey = (own ? std::string("\x01") : "\x02" + CollationKey(who.country)) + '\0' +
                     (who.postcode.empty() ? std::string("\x02") : "\x01" + DigitsPadded(AsciiUpper(LooseKey(who.postcode))));
      break;
    }
    case MailingOptions::Order::kColumn:
      held.sortKey = who.sortText.empty() ? std::string("\x02") : "\x01" + CollationKey(who.sortText);
      break;
  }
}

std::string Mailing::HouseholdName(const std::vector<const Held*>& members) const {
  // The members by surname, in the order first met.
  std::vector<std::vector<const Held*>> families;
  for (const Held* member : members) {
    if (member->nameless) continue;
    // A surname without letters makes no family.
    auto family = member->surnameKey.empty() ? families.end()
                                             : std::find_if(families.begin(), families.end(), [member](const auto& f) {
                                                 return f.front()->surnameKey == member->surnameKey;
                                               });
    if (family == families.end()) {
      families.push_back({member});
    } else {
      family->push_back(member);
    }
  }
  // A member's given name and surname: the file's, else the name line's
  // words, its last the surname.
  const auto named = [](const Held* person) {
    if (!person->names.empty()) {
      const std::size_t unit = person->names.find('\x1F');
      return std::pair{person->names.substr(0, unit), person->names.substr(unit + 1)};
    }
    const std::string name(FirstLine(person->lines));
    const std::size_t space = name.find_last_of(' ');
    if (space == std::string::npos) return std::pair{std::string(), name};
    return std::pair{TrimmedBlanks(name.substr(0, space)), name.substr(space + 1)};
  };
  const bool familyForm = options_.households == MailingOptions::Households::kFamily;
  std::string name;
  for (const std::vector<const Held*>& family : families) {
    std::string part;
    const auto [firstGiven, surname] = named(family.front());
    if (family.size() > 2 || (family.size() == 2 && familyForm)) {
      part = "The " + surname + " Family";
    } else if (family.size() == 2 && !firstGiven.empty() && !named(family[1]).first.empty()) {
      part = firstGiven + " & " + named(family[1]).first + " " + surname;
    } else {
      for (const Held* person : family)
        if (!FirstLine(person->lines).empty()) part += (part.empty() ? "" : " & ") + std::string(FirstLine(person->lines));
    }
    if (!part.empty()) name += (name.empty() ? "" : " & ") + part;
  }
  return name;
}

void Mailing::MergeHouseholds() {
  constexpr std::size_t kNamesTold = 5;
  // The members of each household in the order met: the first's index by
  // the address, then each next member's after it.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::unordered_map<std::string_view, std::size_t> first;
  std::vector<std::size_t> next(held_.size(), kNone), last(held_.size(), kNone);
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i].addressKey.empty()) continue;
    const auto [found, added] = first.try_emplace(held_[i].addressKey, i);
    if (added) {
      last[i] = i;
    } else {
      next[last[found->second]] = i;
      last[found->second] = i;
      held_[i].leftOut = true;
    }
  }
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i].leftOut || next[i] == kNone) continue;
    std::vector<const Held*> people;
    std::vector<std::size_t> rows;
    std::string names;
    for (std::size_t member = i; member != kNone; member = next[member]) {
      people.push_back(&held_[member]);
      rows.push_back(held_[member].row);
      if (people.size() <= kNamesTold)
        names += (names.empty() ? "" : ", ") + QuotedPart(Utf8Of(std::string(FirstLine(held_[member].lines)), lines_.unicode()));
    }
    if (people.size() > kNamesTold) names += " and " + std::to_string(people.size() - kNamesTold) + " more";
    Text name = HouseholdName(people);
    if (name.empty()) name = std::string(FirstLine(held_[i].lines));  // none of them has a name
    const std::string where = vcard_ ? "the contacts at lines " + Listed(rows) : "rows " + Listed(rows);
    lines_.Fit(name, where, 0);
    reports_.Add(ReportKind::kMerged, where + " (" + names + ") share an address: one label, " +
                                          QuotedPart(Utf8Of(name, lines_.unicode())));
    std::string& lines = held_[i].lines;
    lines.replace(0, lines.find('\n'), name);
  }
}

void Mailing::LeaveOutRepeats() {
  std::unordered_map<std::string_view, std::size_t> seen;  // the row of each label first met
  for (Held& held : held_) {
    if (held.leftOut) continue;
    const auto [first, added] = seen.try_emplace(held.lines, held.row);
    if (added) continue;
    held.leftOut = true;
    reports_.Add(ReportKind::kRepeated, Where(held.row) + ": the same label as " + Where(first->second) + " (" +
                                            QuotedPart(Utf8Of(std::string(FirstLine(held.lines)), lines_.unicode())) +
                                            "), left out");
  }
}

void Mailing::Finish() {
  if (options_.households != MailingOptions::Households::kNone) MergeHouseholds();
  if (options_.unique) LeaveOutRepeats();
  std::vector<std::size_t> order;
  order.reserve(held_.size());
  for (std::size_t i = 0; i < held_.size(); ++i)
    if (!held_[i].leftOut) order.push_back(i);
  if (options_.order != MailingOptions::Order::kFile)
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return held_[a].sortKey < held_[b].sortKey; });
  LabelRecord label;
  for (std::size_t i : order) {
    std::string_view lines = held_[i].lines;
    for (Text& line : label) {
      const std::size_t end = lines.find('\n');
      line.assign(lines.substr(0, end));
      lines.remove_prefix(end + 1);
    }
    emit_(label, held_[i].copies);
  }
  held_.clear();
}

}  // namespace korvan
