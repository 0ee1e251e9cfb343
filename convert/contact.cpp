#include "convert/contact.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "console/text.h"
#include "console/utf8.h"

namespace korvan {
namespace {

// How a country writes the town line of an envelope.
enum class Envelope {
  kTownRegionCode,  // Oakdale OH 44120 (US, Canada, Australia), and where the form is not known
  kCodeTown,        // 80331 München (most of Europe); a region follows the town
  kTownThenCode,    // the town, then the postcode on a line of its own (United Kingdom, Ireland)
};

struct Country {
  std::string_view code;
  Envelope envelope;
  std::string_view names;  // lower case, | between them, as CountryKey gives them
  std::string_view name;   // as a label names it where the address gives only the code
};

constexpr std::array<Country, 26> kCountries = {{
    {"US", Envelope::kTownRegionCode, "us|usa|united states|united states of america", "United States"},
    {"CA", Envelope::kTownRegionCode, "ca|can|canada", "Canada"},
    {"AU", Envelope::kTownRegionCode, "au|aus|australia", "Australia"},
    {"GB", Envelope::kTownThenCode, "gb|gbr|uk|united kingdom|great britain|england|scotland|wales|northern ireland", "United Kingdom"},
    {"IE", Envelope::kTownThenCode, "ie|irl|ireland|éire", "Ireland"},
    {"DE", Envelope::kCodeTown, "de|deu|germany|deutschland", "Germany"},
    {"AT", Envelope::kCodeTown, "at|aut|austria|österreich", "Austria"},
    {"CH", Envelope::kCodeTown, "ch|che|switzerland|schweiz|suisse|svizzera", "Switzerland"},
    {"LI", Envelope::kCodeTown, "li|lie|liechtenstein", "Liechtenstein"},
    {"FR", Envelope::kCodeTown, "fr|fra|france", "France"},
    {"BE", Envelope::kCodeTown, "be|bel|belgium|belgië|belgique|belgien", "Belgium"},
    {"NL", Envelope::kCodeTown, "nl|nld|netherlands|the netherlands|nederland|holland", "Netherlands"},
    {"LU", Envelope::kCodeTown, "lu|lux|luxembourg|luxemburg", "Luxembourg"},
    {"IT", Envelope::kCodeTown, "it|ita|italy|italia", "Italy"},
    {"ES", Envelope::kCodeTown, "es|esp|spain|españa", "Spain"},
    {"PT", Envelope::kCodeTown, "pt|prt|portugal", "Portugal"},
    {"DK", Envelope::kCodeTown, "dk|dnk|denmark|danmark", "Denmark"},
    {"NO", Envelope::kCodeTown, "no|nor|norway|norge", "Norway"},
    {"SE", Envelope::kCodeTown, "se|swe|sweden|sverige", "Sweden"},
    {"FI", Envelope::kCodeTown, "fi|fin|finland|suomi", "Finland"},
    {"IS", Envelope::kCodeTown, "is|isl|iceland|ísland", "Iceland"},
    {"PL", Envelope::kCodeTown, "pl|pol|poland|polska", "Poland"},
    {"CZ", Envelope::kCodeTown, "cz|cze|czechia|czech republic|česko|česká republika", "Czechia"},
    {"SK", Envelope::kCodeTown, "sk|svk|slovakia|slovensko", "Slovakia"},
    {"SI", Envelope::kCodeTown, "si|svn|slovenia|slovenija", "Slovenia"},
    {"GR", Envelope::kCodeTown, "gr|grc|greece|ελλάδα|ελλάς", "Greece"},
}};

// A country as compared: lower case by Unicode's rules (C.UTF-8, whatever
// the user's locale), without dots, spaces run together and trimmed, so
// that "U.S.A." is "usa" and "ÖSTERREICH" is "österreich".
std::string CountryKey(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string key;
  bool space = false;
  while (!text.empty()) {
    const Utf8Read read = ReadUtf8(text);
    char32_t c = read.kind == Utf8Read::Kind::kCharacter ? read.character : U'?';
    text.remove_prefix(std::max<std::size_t>(read.length, 1));
    if (c == '.') continue;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !key.empty();
      continue;
    }
    if (space) key += ' ';
    space = false;
    if (utf8 != nullptr) c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
    AppendUtf8(c, key);
  }
  return key;
}

const Country* FindCountry(std::string_view text) {
  const std::string key = CountryKey(text);
  if (key.empty()) return nullptr;
  for (const Country& country : kCountries) {
    std::string_view names = country.names;
    while (!names.empty()) {
      const std::size_t bar = std::min(names.find('|'), names.size());
      if (names.substr(0, bar) == key) return &country;
      names.remove_prefix(std::min(bar + 1, names.size()));
    }
  }
  return nullptr;
}

bool HasText(const Piece& piece) { return piece.text.find_first_not_of(" \t\r\n") != std::string::npos; }

// A piece's lines, split at its line breaks; the characters the reader left
// out go with the last.
std::vector<Piece> LinesOf(const Piece& piece) {
  std::vector<Piece> lines;
  std::string_view text = piece.text;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    Piece line = piece;
    line.text = std::string(text.substr(0, end));
    line.charactersLeftOut = 0;
    if (HasText(line)) lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  if (!lines.empty()) lines.back().charactersLeftOut = piece.charactersLeftOut;
  return lines;
}

std::string KindText(ContactAddress::Kind kind) {
  switch (kind) {
    case ContactAddress::Kind::kHome: return "home";
    case ContactAddress::Kind::kWork: return "work";
    case ContactAddress::Kind::kOther: break;
  }
  return "other";
}

bool MorePreferred(const ContactAddress& a, const ContactAddress& b) {
  const int rankA = a.preference > 0 ? a.preference : (a.preferred ? 100 : 101);
  const int rankB = b.preference > 0 ? b.preference : (b.preferred ? 100 : 101);
  return rankA < rankB;
}

bool IsPreferred(const ContactAddress& address) { return address.preferred || address.preference > 0; }

// The address the options choose, or null; `why` then says what the
// contact has instead.
const ContactAddress* ChooseAddress(const Contact& contact, AddressChoice choice, std::string& why) {
  std::vector<const ContactAddress*> present;
  for (const ContactAddress& address : contact.addresses)
    if (!address.Empty()) present.push_back(&address);
  if (present.empty()) {
    why = "no address";
    return nullptr;
  }
  // The best of those that pass, by preference, then by order.
  auto best = [&present](auto passes) -> const ContactAddress* {
    const ContactAddress* found = nullptr;
    for (const ContactAddress* address : present)
      if (passes(*address) && (found == nullptr || MorePreferred(*address, *found))) found = address;
    return found;
  };
  const ContactAddress* chosen = nullptr;
  std::string wanted;
  switch (choice) {
    case AddressChoice::kHome:
      chosen = best([](const ContactAddress& a) { return a.kind == ContactAddress::Kind::kHome; });
      wanted = "home";
      break;
    case AddressChoice::kWork:
      chosen = best([](const ContactAddress& a) { return a.kind == ContactAddress::Kind::kWork; });
      wanted = "work";
      break;
    case AddressChoice::kPreferred:
      chosen = best(IsPreferred);
      wanted = "preferred";
      break;
    case AddressChoice::kDefault:
      chosen = best(IsPreferred);
      if (chosen == nullptr && contact.defaultPostal)
        chosen = best([&contact](const ContactAddress& a) { return a.kind == *contact.defaultPostal; });
      if (chosen == nullptr) chosen = present.front();
      break;
  }
  if (chosen == nullptr) {
    std::string kinds;
    for (const ContactAddress* address : present) {
      const std::string kind = KindText(address->kind);
      if (kinds.find(kind) == std::string::npos) kinds += (kinds.empty() ? "" : ", ") + kind;
    }
    why = "no " + wanted + " address (its " + (present.size() == 1 ? "address: " : "addresses: ") + kinds + ")";
  }
  return chosen;
}

PlannedLine LineOf(std::vector<Piece> pieces, bool fixed) {
  PlannedLine line;
  for (Piece& piece : pieces) {
    // A field's blanks around it are no part of the address.
    piece.text = TrimmedBlanks(piece.text);
    if (!piece.text.empty() || piece.charactersLeftOut > 0) line.pieces.push_back(std::move(piece));
  }
  line.fixed = fixed;
  return line;
}

bool LineEmpty(const PlannedLine& line) { return line.pieces.empty(); }

// Appends `from`'s pieces to `to`, the first of them after ", ".
void JoinInto(PlannedLine& to, PlannedLine& from) {
  for (std::size_t i = 0; i < from.pieces.size(); ++i) {
    Piece piece = std::move(from.pieces[i]);
    if (i == 0) piece.joint = ", ";
    to.pieces.push_back(std::move(piece));
  }
}

// The lines of a label as they are planned: the name's, then the address's
// street lines (from `streetFirst`, `streetLines` of them), the town line
// and the country.
struct Planning {
  std::vector<PlannedLine> lines;
  std::size_t streetFirst = 0, streetLines = 0;
  bool keep = false;  // --keep-empty-lines

  void Add(std::vector<Piece> pieces) { lines.push_back(LineOf(std::move(pieces), keep)); }
};

// The name: FN, else N put together; a contact of a company alone has its
// organisation as the name. False when it has none of them.
bool PlanName(const Contact& contact, const ContactLabelOptions& options, Planning& plan) {
  bool organisationShown = false;
  bool named = true;
  if (HasText(contact.formattedName)) {
    plan.Add({contact.formattedName});
  } else {
    std::vector<Piece> parts;
    for (const Piece& part : contact.nameParts)
      if (HasText(part)) parts.push_back(part);
    if (parts.empty() && HasText(contact.organisation)) {
      parts.push_back(contact.organisation);
      organisationShown = true;
    }
    named = !parts.empty();
    plan.Add(parts);
  }
  if (options.organisation && !organisationShown && HasText(contact.organisation) &&
      CountryKey(contact.organisation.text) != CountryKey(contact.Name()))
    plan.Add({contact.organisation});
  return named;
}

// The extended address (an office, a building: above the street, as
// Outlook's own LABEL puts it), the street lines, and the post office box.
void PlanStreet(const ContactAddress& address, Planning& plan) {
  plan.streetFirst = plan.lines.size();
  for (Piece& line : LinesOf(address.extended)) plan.Add({std::move(line)});
  for (const Piece& street : address.street)
    for (Piece& line : LinesOf(street)) plan.Add({std::move(line)});
  for (Piece& line : LinesOf(address.poBox)) {
    // A box number alone is written as a box.
    if (line.text.find_first_not_of("0123456789 -/") == std::string::npos) line.text = "PO Box " + TrimmedBlanks(line.text);
    plan.Add({std::move(line)});
  }
  plan.streetLines = plan.lines.size() - plan.streetFirst;
  if (plan.streetLines == 0) {
    plan.Add({});
    plan.streetLines = 1;
  }
}

// The town line as the address's country writes it.
void PlanTown(const ContactAddress& address, const Country* country, Planning& plan) {
  switch (country != nullptr ? country->envelope : Envelope::kTownRegionCode) {
    case Envelope::kTownRegionCode:
      plan.Add({address.locality, address.region, address.postalCode});
      break;
    case Envelope::kCodeTown:
      plan.Add({address.postalCode, address.locality, address.region});
      break;
    case Envelope::kTownThenCode:
      plan.Add({address.locality, address.region});
      plan.Add({address.postalCode});
      break;
  }
}

// The empty lines out, unless they are kept.
void CloseUp(Planning& plan) {
  if (plan.keep) return;
  std::vector<PlannedLine>& lines = plan.lines;
  const auto streetBegin = lines.begin() + static_cast<std::ptrdiff_t>(plan.streetFirst);
  const auto streetEnd = streetBegin + static_cast<std::ptrdiff_t>(plan.streetLines);
  const auto emptyBefore = static_cast<std::size_t>(std::count_if(lines.begin(), streetBegin, LineEmpty));
  const auto emptyStreet = static_cast<std::size_t>(std::count_if(streetBegin, streetEnd, LineEmpty));
  lines.erase(std::remove_if(lines.begin(), lines.end(), LineEmpty), lines.end());
  plan.streetFirst -= emptyBefore;
  plan.streetLines -= emptyStreet;
}

// More lines than a label has: the street lines first share lines, then
// the last lines share the fifth. Gives how, or empty when they fit.
std::string FitFive(Planning& plan) {
  std::vector<PlannedLine>& lines = plan.lines;
  const std::size_t planned = lines.size();
  bool streetJoined = false;
  for (; lines.size() > 5 && plan.streetLines > 1; --plan.streetLines) {
    const std::size_t last = plan.streetFirst + plan.streetLines - 1;
    JoinInto(lines[last - 1], lines[last]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(last));
    streetJoined = true;
  }
  bool lastJoined = false;
  while (lines.size() > 5) {
    JoinInto(lines[4], lines[5]);
    lines.erase(lines.begin() + 5);
    lastJoined = true;
  }
  if (!streetJoined && !lastJoined) return "";
  return std::to_string(planned) + " lines, more than a label's five: " +
         (streetJoined ? std::string("street lines joined") : std::string()) + (streetJoined && lastJoined ? ", " : "") +
         (lastJoined ? "the last lines joined on the fifth" : "");
}

}  // namespace

bool ContactAddress::Empty() const {
  for (const Piece& line : street)
    if (HasText(line)) return false;
  for (const Piece* piece : {&extended, &poBox, &locality, &region, &postalCode})
    if (HasText(*piece)) return false;
  // A country alone is no address to send anything to.
  return true;
}

std::string Contact::Name() const {
  if (HasText(formattedName)) return formattedName.text;
  std::string name;
  for (const Piece& part : nameParts)
    if (HasText(part)) name += (name.empty() ? "" : " ") + part.text;
  return name;
}

std::string CountryCode(const std::string& country) {
  const Country* found = FindCountry(country);
  return found != nullptr ? std::string(found->code) : "";
}

std::string LocaleCountry() {
  for (const char* variable : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // language_TERRITORY.codeset@modifier
    const std::string_view setting(value);
    const std::size_t underscore = setting.find('_');
    if (underscore == std::string_view::npos || underscore + 3 > setting.size()) return "";
    std::string territory(setting.substr(underscore + 1, 2));
    for (char& c : territory) c = AsciiUpper(c);
    if (territory[0] < 'A' || territory[0] > 'Z' || territory[1] < 'A' || territory[1] > 'Z') return "";
    return territory;
  }
  return "";
}

std::string ContactLabelsText(const ContactLabelOptions& options) {
  return std::string("one label a contact, of its name, ") + (options.organisation ? "its organisation, " : "") +
         "the street lines of its address, the town line as its country writes it, and the country" +
         (options.ownCountry.empty() ? " (--country names yours, which is left out)" : " unless it is " + options.ownCountry);
}

std::string AddressChoiceText(AddressChoice choice) {
  switch (choice) {
    case AddressChoice::kHome: return "the home address";
    case AddressChoice::kWork: return "the work address";
    case AddressChoice::kPreferred: return "the preferred address";
    case AddressChoice::kDefault: break;
  }
  return "the preferred address, else the first";
}

std::string TrimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

ContactPlan PlanContactLabel(const Contact& contact, const ContactLabelOptions& options) {
  ContactPlan result;
  std::string why;
  const ContactAddress* address = ChooseAddress(contact, options.address, why);
  if (address == nullptr) {
    result.leftOut = why;
    return result;
  }
  result.address = address;
  Planning plan;
  plan.keep = options.keepEmptyLines;
  result.noName = !PlanName(contact, options, plan);
  PlanStreet(*address, plan);

  // The address's own country field is the truth; Apple's X-ABADR only
  // names a country the address lacks, and an address with neither is in
  // the user's own.
  const std::string ownCode = CountryCode(options.ownCountry);
  const bool countryWritten = HasText(address->country);
  const Country* country = FindCountry(countryWritten ? address->country.text : address->countryCode);
  if (!countryWritten && country == nullptr) country = FindCountry(ownCode);
  result.countryCode = country != nullptr ? std::string(country->code) : "";
  PlanTown(*address, country, plan);

  // The country, unless it is the user's own.
  const bool own = !options.ownCountry.empty() &&
                   ((country != nullptr && country->code == ownCode) ||
                    (countryWritten && CountryKey(address->country.text) == CountryKey(options.ownCountry)));
  if (!own && countryWritten) {
    plan.Add({address->country});
  } else if (!own && country != nullptr) {
    plan.Add({Piece{std::string(country->name), address->source}});
  }

  CloseUp(plan);
  result.joined = FitFive(plan);
  result.lines = std::move(plan.lines);
  return result;
}

}  // namespace korvan
