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

// Runs of digits at one width, so that byte order is their numbers' order.
std::string DigitsPadded(std::string_view text) {
  constexpr std::size_t kWidth = 20;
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
    if (digits.size() < kWidth) padded.append(kWidth - digits.size(), '0');
    padded += digits;
    i = end;
  }
  return padded;
}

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

std::string Mailing::Where(const Source& source) const {
  return (vcard_ ? "the contact at line " : "row ") + std::to_string(source.row);
}

void Mailing::Take(LabelRecord&& label, const Addressee& who, const Source& source, int copies) {
  if (!options_.HoldsLabels()) {
    emit_(label, copies);
    return;
  }
  Held& held = held_.emplace_back();
  held.source = source;
  held.copies = copies;
  if (options_.households != MailingOptions::Households::kNone) {
    if (who.namesKnown && !who.surname.empty()) {
      held.given = lines_.ConvertQuietly(who.given);
      held.surname = lines_.ConvertQuietly(who.surname);
      held.surnameKey = LooseKey(who.surname);
    } else {
      // The name is the first line, and its last word the surname.
      const std::string& name = label[0];
      const std::size_t space = name.find_last_of(' ');
      held.surname = space == std::string::npos ? name : name.substr(space + 1);
      held.given = space == std::string::npos ? "" : TrimmedBlanks(name.substr(0, space));
      held.surnameKey = LooseKey(Utf8Of(held.surname, lines_.unicode()));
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
  held.label = std::move(label);
}

std::string Mailing::HouseholdName(const std::vector<const Held*>& members) const {
  // The members by surname, in the order first met.
  std::vector<std::vector<const Held*>> families;
  for (const Held* member : members) {
    auto family = std::find_if(families.begin(), families.end(),
                               [member](const auto& f) { return f.front()->surnameKey == member->surnameKey; });
    if (family == families.end()) {
      families.push_back({member});
    } else {
      family->push_back(member);
    }
  }
  const bool familyForm = options_.households == MailingOptions::Households::kFamily;
  std::string name;
  for (const std::vector<const Held*>& family : families) {
    std::string part;
    const std::string& surname = family.front()->surname;
    if (family.size() > 2 || (family.size() == 2 && familyForm)) {
      part = "The " + surname + " Family";
    } else if (family.size() == 2 && !family[0]->given.empty() && !family[1]->given.empty()) {
      part = family[0]->given + " & " + family[1]->given + " " + surname;
    } else {
      for (const Held* person : family) part += (part.empty() ? "" : " & ") + person->label[0];
    }
    name += (name.empty() ? "" : " & ") + part;
  }
  return name;
}

void Mailing::MergeHouseholds() {
  constexpr std::size_t kNamesTold = 5;
  std::unordered_map<std::string, std::size_t> households;  // address key: index in `members`
  std::vector<std::vector<std::size_t>> members;
  std::vector<std::size_t> householdOf(held_.size());
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const std::string& key = held_[i].addressKey;
    auto [found, added] = households.try_emplace(key, members.size());
    if (key.empty() || added) {
      householdOf[i] = members.size();
      members.push_back({i});
      if (key.empty()) households.erase(key);
    } else {
      householdOf[i] = found->second;
      members[found->second].push_back(i);
    }
  }
  std::vector<Held> merged;
  merged.reserve(members.size());
  for (const std::vector<std::size_t>& household : members) {
    if (household.size() == 1) {
      merged.push_back(std::move(held_[household[0]]));
      continue;
    }
    std::vector<const Held*> people;
    std::vector<std::size_t> numbers;
    std::string names;
    for (std::size_t i : household) {
      people.push_back(&held_[i]);
      numbers.push_back(held_[i].source.row);
      if (people.size() <= kNamesTold) names += (names.empty() ? "" : ", ") + QuotedPart(Utf8Of(held_[i].label[0], lines_.unicode()));
    }
    if (people.size() > kNamesTold) names += " and " + std::to_string(people.size() - kNamesTold) + " more";
    Text name = HouseholdName(people);
    const std::string where = vcard_ ? "the contacts at lines " + Listed(numbers) : "rows " + Listed(numbers);
    lines_.Fit(name, where, 0);
    reports_.Add(ReportKind::kMerged, where + " (" + names + ") share an address: one label, " +
                                          QuotedPart(Utf8Of(name, lines_.unicode())));
    Held household_label = std::move(held_[household[0]]);
    household_label.label[0] = std::move(name);
    merged.push_back(std::move(household_label));
  }
  held_ = std::move(merged);
}

void Mailing::LeaveOutRepeats() {
  std::unordered_map<std::string, Source> seen;
  std::vector<Held> kept;
  for (Held& held : held_) {
    std::string key;
    for (const Text& line : held.label) key += line + '\n';
    const auto [first, added] = seen.try_emplace(std::move(key), held.source);
    if (added) {
      kept.push_back(std::move(held));
    } else {
      reports_.Add(ReportKind::kRepeated, Where(held.source) + ": the same label as " + Where(first->second) + " (" +
                                              QuotedPart(Utf8Of(held.label[0], lines_.unicode())) + "), left out");
    }
  }
  held_ = std::move(kept);
}

void Mailing::Finish() {
  if (options_.households != MailingOptions::Households::kNone) MergeHouseholds();
  if (options_.unique) LeaveOutRepeats();
  if (options_.order != MailingOptions::Order::kFile)
    std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.sortKey < b.sortKey; });
  for (const Held& held : held_) emit_(held.label, held.copies);
  held_.clear();
  held_.shrink_to_fit();
}

}  // namespace korvan
