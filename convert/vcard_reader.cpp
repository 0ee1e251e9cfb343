#include "convert/vcard_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>

#include "console/text.h"
#include "console/utf8.h"
#include "convert/refusal.h"

namespace korvan {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string Upper(std::string_view text) {
  std::string upper;
  for (char c : text) upper += AsciiUpper(c);
  return upper;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool IsWanted(const std::string& name) {
  for (const char* wanted : {"BEGIN", "END", "VERSION", "FN", "N", "ORG", "ADR", "LABEL", "X-ABLABEL", "X-ABADR",
                             "X-MS-OL-DEFAULT-POSTAL-ADDRESS", "CATEGORIES"})
    if (name == wanted) return true;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string ByteNumber(unsigned char byte) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

// The first byte of `text` that is not part of valid UTF-8, or npos.
std::size_t FirstInvalidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Read read = ReadUtf8(text.substr(i));
    if (read.kind != Utf8Read::Kind::kCharacter) return i;
    i += read.length;
  }
  return std::string_view::npos;
}

// Each parameter of a property's head: "TYPE=HOME,WORK", "HOME", "PREF=1",
// a quoted value with ; or : inside.
std::vector<std::string> HeadParts(const std::string& head) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : head) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

void TakeType(std::string_view word, bool& home, bool& work, bool& preferred) {
  const std::string type = Upper(Trimmed(word));
  if (type == "HOME") home = true;
  if (type == "WORK") work = true;
  if (type == "PREF") preferred = true;
}

}  // namespace

std::string QuotedPrintableBytes(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
      i += 2;
    } else {
      bytes += value[i];
    }
  }
  return bytes;
}

std::string Base64Bytes(std::string_view value) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : value) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    if (c >= '0' && c <= '9') digit = c - '0' + 52;
    if (c == '+') digit = 62;
    if (c == '/') digit = 63;
    if (digit < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

std::string Unescaped(std::string_view value, int version) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      text += c;
      continue;
    }
    const char next = value[i + 1];
    if (version == 21) {
      // 2.1 escapes only the semicolon; any other backslash is text.
      if (next == ';') {
        text += ';';
        ++i;
      } else {
        text += c;
      }
      continue;
    }
    ++i;
    if (next == 'n' || next == 'N') {
      text += '\n';
    } else if (next == ',' || next == ';' || next == '\\' || next == ':') {
      text += next;
    } else {
      text += c;
      text += next;
    }
  }
  return text;
}

std::vector<std::string> SplitComponents(std::string_view value, int version) {
  std::vector<std::string> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;  // an escaped character, ; among them
      continue;
    }
    if (i == value.size() || value[i] == ';') {
      components.push_back(Unescaped(value.substr(start, i - start), version));
      start = i + 1;
    }
  }
  return components;
}


namespace {

ContactAddress::Kind KindOf(bool home, bool work) {
  return home ? ContactAddress::Kind::kHome : work ? ContactAddress::Kind::kWork : ContactAddress::Kind::kOther;
}

bool IsStructured(const std::string& name) { return name == "N" || name == "ADR" || name == "ORG"; }

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Whether a continuation byte after `held` finishes the UTF-8 character
// that its last bytes begin: at most three bytes past a value's bound, so
// that a run of continuation bytes is never held without limit.
bool FinishesCharacter(std::string_view held) {
  std::size_t continuing = 0;
  while (continuing < held.size() && continuing < 3 && !StartsCharacter(held[held.size() - 1 - continuing])) ++continuing;
  if (continuing == held.size()) return false;
  const std::size_t length = Utf8Length(static_cast<unsigned char>(held[held.size() - 1 - continuing]));
  return continuing + 1 < length;
}

}  // namespace

VcardReader::VcardReader(std::string encoding, bool textIsUtf8, Handlers handlers, std::size_t valueBytes)
    : encoding_(std::move(encoding)), textIsUtf8_(textIsUtf8), handlers_(std::move(handlers)), valueBytes_(valueBytes) {
  leftOut_.assign(1, 0);
}

VcardReader::~VcardReader() {
  for (auto& [name, converter] : converters_)
    if (converter != nullptr) iconv_close(static_cast<iconv_t>(converter));
}

void VcardReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // A line end: CR LF, LF, CR, or CR CR LF (a stray CR before CR LF, as
    // some exports write around a PHOTO).
    if (state_ == State::kCr) {
      if (c == '\n') {
        state_ = State::kLineEnded;
        continue;
      }
      if (c == '\r') {
        state_ = State::kCrCr;
        continue;
      }
      state_ = State::kLineEnded;
    } else if (state_ == State::kCrCr) {
      if (c == '\n') {
        state_ = State::kLineEnded;
        continue;
      }
      // Two line ends, the second after an empty line, which no fold continues.
      ++line_;
      EndProperty();
      resume_ = State::kNoProperty;
      state_ = State::kLineEnded;
    }
    if (state_ == State::kLineEnded) {
      if (resume_ == State::kValue && parameters_.quotedPrintable && lastValueByte_ == '=') {
        // A soft line break of quoted-printable: the value goes on, from
        // the first character of this line.
        state_ = State::kValue;
        if (wanted_) {
          if (leftOut_.back() > 0) {
            --leftOut_.back();
          } else if (!value_.empty() && value_.back() == '=') {
            value_.pop_back();
            --componentBytes_;
          }
        }
        lastValueByte_ = 0;
      } else if (resume_ != State::kNoProperty && (c == ' ' || c == '\t')) {
        // A folded line. 2.1 folds at white space, which is text; 3.0 and
        // 4.0 add the white space, which is not.
        state_ = resume_;
        if (state_ == State::kValue && !open_.empty() && open_.back().version == 21) TakeValue(c);
        continue;
      } else {
        EndProperty();
        state_ = State::kNoProperty;
      }
    }
    if (c == '\r' || c == '\n') {
      resume_ = state_;
      state_ = c == '\r' ? State::kCr : State::kLineEnded;
      ++line_;
      continue;
    }
    Take(c);
  }
}

void VcardReader::Take(char c) {
  switch (state_) {
    case State::kNoProperty:
      StartProperty();
      state_ = State::kHead;
      [[fallthrough]];
    case State::kHead:
    case State::kHeadQuoted:
      if (c == ':' && state_ == State::kHead) {
        HeadDone();
        state_ = State::kValue;
        return;
      }
      if (c == '"') state_ = state_ == State::kHead ? State::kHeadQuoted : State::kHead;
      if (head_.size() < kHeadBytes) {
        head_ += c;
      } else {
        state_ = State::kHeadTooLong;
      }
      return;
    case State::kValue:
      TakeValue(c);
      return;
    case State::kHeadTooLong:
    case State::kCr:
    case State::kCrCr:
    case State::kLineEnded:
      return;
  }
}

void VcardReader::TakeValue(char c) {
  lastValueByte_ = c;
  if (!wanted_) return;
  const bool escaped = escaping_;
  escaping_ = !escaped && c == '\\';
  if (structured_ && !escaped && c == ';' && components_ < kComponentsAtMost) {
    // Each component is held up to the bound, so that a long street cannot
    // push the town out of the value.
    value_ += c;
    ++components_;
    componentBytes_ = 0;
    leftOut_.push_back(0);
    return;
  }
  // Whole characters only: the bytes that finish the last character held
  // go with it, and no more.
  const bool starts = StartsCharacter(c);
  const bool held =
      leftOut_.back() == 0 && (componentBytes_ < valueBytes_ || (!starts && componentBytes_ > 0 && FinishesCharacter(value_)));
  if (held) {
    value_ += c;
    ++componentBytes_;
  } else if (starts) {
    ++leftOut_.back();
  }
}

void VcardReader::StartProperty() {
  propertyLine_ = line_;
  head_.clear();
  group_.clear();
  name_.clear();
  parameters_ = Parameters{};
  wanted_ = false;
  structured_ = false;
  lastValueByte_ = 0;
  escaping_ = false;
  value_.clear();
  componentBytes_ = 0;
  components_ = 1;
  leftOut_.assign(1, 0);
}

void VcardReader::HeadDone() {
  const std::vector<std::string> parts = HeadParts(head_);
  const std::string& named = parts[0];
  const std::size_t dot = named.rfind('.');
  group_ = dot == std::string::npos ? "" : Upper(named.substr(0, dot));
  name_ = Upper(Trimmed(dot == std::string::npos ? named : named.substr(dot + 1)));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const std::size_t equals = part.find('=');
    const std::string key = Upper(Trimmed(part.substr(0, equals)));
    std::string value = equals == std::string::npos ? "" : Trimmed(part.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (equals == std::string::npos) {
      // 2.1 writes the values alone: ADR;HOME;PREF, QUOTED-PRINTABLE.
      if (key == "QUOTED-PRINTABLE") parameters_.quotedPrintable = true;
      if (key == "BASE64") parameters_.base64 = true;
      TakeType(key, parameters_.home, parameters_.work, parameters_.preferred);
    } else if (key == "ENCODING") {
      const std::string encoding = Upper(value);
      parameters_.quotedPrintable = encoding == "QUOTED-PRINTABLE";
      parameters_.base64 = encoding == "B" || encoding == "BASE64";
    } else if (key == "CHARSET") {
      parameters_.charset = value;
    } else if (key == "TYPE") {
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        TakeType(std::string_view(value).substr(start, comma - start), parameters_.home, parameters_.work,
                 parameters_.preferred);
        start = comma + 1;
      }
    } else if (key == "PREF") {
      int preference = 0;
      for (char digit : value)
        if (digit >= '0' && digit <= '9' && preference < 1000) preference = preference * 10 + (digit - '0');
      parameters_.preference = preference > 0 ? preference : 1;
    }
  }
  wanted_ = !name_.empty() && IsWanted(name_);
  structured_ = IsStructured(name_);
}

void VcardReader::EndProperty() {
  const State part = resume_;
  resume_ = State::kNoProperty;
  switch (part) {
    case State::kNoProperty:
      return;
    case State::kHead:
    case State::kHeadQuoted:
      if (Trimmed(head_).empty()) return;  // a line of white space
      [[fallthrough]];
    case State::kHeadTooLong:
      handlers_.notRead("line " + std::to_string(propertyLine_) +
                        (!open_.empty() ? ": no property (a name, a colon and a value), left out" : ": outside any vCard, left out"));
      return;
    case State::kValue:
      Property();
      return;
    case State::kCr:
    case State::kCrCr:
    case State::kLineEnded:
      return;
  }
}

std::string VcardReader::Decoded() {
  std::string bytes = value_;
  const bool transformed = parameters_.quotedPrintable || parameters_.base64;
  if (parameters_.quotedPrintable) bytes = QuotedPrintableBytes(bytes);
  if (parameters_.base64) bytes = Base64Bytes(bytes);
  if (textIsUtf8_ && !transformed) return bytes;
  // The character set the value names, else the file's, else UTF-8.
  std::string charset = parameters_.charset;
  void* converter = nullptr;
  for (const std::string& candidate : {charset, encoding_}) {
    if (candidate.empty()) continue;
    std::string letters;
    for (char c : candidate)
      if (c != '-' && c != '_') letters += AsciiUpper(c);
    if (letters == "UTF8") break;
    auto found = converters_.find(letters);
    if (found == converters_.end()) {
      const iconv_t opened = iconv_open("UTF-8", candidate.c_str());
      found = converters_.emplace(letters, opened == kNoConverter ? nullptr : opened).first;
    }
    if (found->second != nullptr) {
      converter = found->second;
      charset = candidate;
      break;
    }
  }
  if (converter == nullptr) {
    const std::size_t bad = FirstInvalidUtf8(bytes);
    if (bad != std::string::npos)
      throw Refusal("line " + std::to_string(propertyLine_) + ": byte " + ByteNumber(static_cast<unsigned char>(bytes[bad])) +
                    " is not UTF-8");
    return bytes;
  }
  const auto cd = static_cast<iconv_t>(converter);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  if (iconv(cd, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1))
    throw Refusal("line " + std::to_string(propertyLine_) + ": " +
                  (inLeft > 0 ? "byte " + ByteNumber(static_cast<unsigned char>(*in)) + " is not " + charset
                              : "a character of " + charset + " is cut short"));
  out.resize(out.size() - outLeft);
  return out;
}

Piece VcardReader::Text() {
  Piece piece;
  piece.text = Unescaped(Decoded(), open_.back().version);
  piece.source = {propertyLine_, 0};
  for (std::size_t leftOut : leftOut_) piece.charactersLeftOut += leftOut;
  return piece;
}

std::vector<Piece> VcardReader::Components() {
  std::vector<Piece> pieces;
  for (std::string& component : SplitComponents(Decoded(), open_.back().version)) {
    Piece& piece = pieces.emplace_back();
    piece.text = std::move(component);
    piece.source = {propertyLine_, 0};
  }
  // The characters left out of each component, where the separators the
  // reader saw are those the value splits at (a BASE64 value hides them).
  for (std::size_t i = 0; i < leftOut_.size(); ++i) pieces[std::min(i, pieces.size() - 1)].charactersLeftOut += leftOut_[i];
  return pieces;
}

void VcardReader::Property() {
  if (name_ == "BEGIN" || name_ == "END") {
    if (Upper(Trimmed(value_)) != "VCARD") return;
    if (name_ == "BEGIN") {
      Begin();
    } else {
      End();
    }
    return;
  }
  if (skipped_ > 0) return;  // inside a vCard nested too deep to be read
  if (open_.empty()) {
    handlers_.notRead("line " + std::to_string(propertyLine_) + ": outside any vCard, left out");
    return;
  }
  if (wanted_) Content();
}

void VcardReader::Begin() {
  if (skipped_ > 0 || open_.size() >= kOpenAtMost) {
    if (skipped_++ == 0)
      handlers_.nested("line " + std::to_string(propertyLine_) + ": a vCard inside " + std::to_string(open_.size()) +
                       " others, deeper than " + std::to_string(kOpenAtMost) + " are read, left out with what it holds");
    return;
  }
  if (!open_.empty())
    handlers_.nested("line " + std::to_string(propertyLine_) + ": a vCard inside the contact at line " +
                     std::to_string(open_.back().contact.source.row) +
                     " (2.1's AGENT, or a card without its END:VCARD), read as a contact of its own");
  Card& card = open_.emplace_back();
  card.contact.source = {propertyLine_, 0};
}

void VcardReader::End() {
  if (skipped_ > 0) {
    --skipped_;
    return;
  }
  if (open_.empty()) {
    handlers_.notRead("line " + std::to_string(propertyLine_) + ": END:VCARD without its BEGIN:VCARD, left out");
    return;
  }
  Card card = std::move(open_.back());
  open_.pop_back();
  EndContact(card, true);
}

void VcardReader::Content() {
  Card& card = open_.back();
  Contact& contact = card.contact;
  if (name_ == "VERSION") {
    const std::string version = Trimmed(value_);
    card.version = version == "2.1" ? 21 : version.starts_with("4") ? 40 : 30;
  } else if (name_ == "FN") {
    if (contact.formattedName.text.empty()) contact.formattedName = Text();
  } else if (name_ == "N") {
    TakeName();
  } else if (name_ == "ORG") {
    if (!contact.organisation.text.empty()) return;
    Piece organisation{"", {propertyLine_, 0}};
    for (const Piece& unit : Components()) {
      if (Trimmed(unit.text).empty()) continue;
      organisation.text += (organisation.text.empty() ? "" : ", ") + unit.text;
      organisation.charactersLeftOut += unit.charactersLeftOut;
    }
    contact.organisation = organisation;
  } else if (name_ == "ADR") {
    TakeAddress();
  } else if (name_ == "LABEL") {
    TakeLabel();
  } else if (name_ == "CATEGORIES") {
    TakeCategories();
  } else if (name_ == "X-ABLABEL") {
    if (!group_.empty()) card.groupLabels[group_] = Upper(Trimmed(Decoded()));
  } else if (name_ == "X-ABADR") {
    if (!group_.empty()) card.groupCountries[group_] = Trimmed(Decoded());
  } else if (name_ == "X-MS-OL-DEFAULT-POSTAL-ADDRESS") {
    const std::string kind = Trimmed(value_);
    if (kind == "1") contact.defaultPostal = ContactAddress::Kind::kHome;
    if (kind == "2") contact.defaultPostal = ContactAddress::Kind::kWork;
    if (kind == "3") contact.defaultPostal = ContactAddress::Kind::kOther;
  }
}

void VcardReader::TakeName() {
  Contact& contact = open_.back().contact;
  if (!contact.nameParts.empty()) return;
  std::vector<Piece> parts = Components();
  parts.resize(5, Piece{"", {propertyLine_, 0}});
  // family; given; additional; prefix; suffix, put together in the order a name is written.
  contact.nameParts = {parts[3], parts[1], parts[2], parts[0], parts[4]};
  contact.givenName = parts[1].text;
  contact.familyName = parts[0].text;
}

void VcardReader::TakeAddress() {
  Card& card = open_.back();
  if (card.addresses.size() >= Contact::kAddressesAtMost) {
    ++card.contact.addressesLeftOut;
    return;
  }
  std::vector<Piece> parts = Components();
  parts.resize(7, Piece{"", {propertyLine_, 0}});
  ContactAddress address;
  address.source = {propertyLine_, 0};
  address.kind = KindOf(parameters_.home, parameters_.work);
  address.preferred = parameters_.preferred;
  address.preference = parameters_.preference;
  address.poBox = parts[0];
  address.extended = parts[1];
  address.street = {parts[2]};
  address.locality = parts[3];
  address.region = parts[4];
  address.postalCode = parts[5];
  address.country = parts[6];
  card.addresses.emplace_back(group_, std::move(address));
}

void VcardReader::TakeLabel() {
  Card& card = open_.back();
  if (card.labels.size() >= kLabelsAtMost) return;
  card.labels.push_back(Text());
  card.labelKinds.push_back(KindOf(parameters_.home, parameters_.work));
}

void VcardReader::TakeCategories() {
  // A list of texts at its unescaped commas.
  std::vector<std::string>& groups = open_.back().contact.groups;
  const std::string value = Decoded();
  const int version = open_.back().version;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i < value.size() && value[i] != ',') continue;
    std::string group = Trimmed(Unescaped(std::string_view(value).substr(start, i - start), version));
    if (!group.empty() && groups.size() < kGroupsAtMost) groups.push_back(std::move(group));
    start = i + 1;
  }
}

void VcardReader::EndContact(Card& card, bool ended) {
  Contact& contact = card.contact;
  for (auto& [group, address] : card.addresses) {
    if (const auto label = card.groupLabels.find(group); !group.empty() && label != card.groupLabels.end()) {
      // Apple's own labels, such as _$!<Home>!$_; any other is the user's.
      if (label->second.find("<HOME>") != std::string::npos) address.kind = ContactAddress::Kind::kHome;
      if (label->second.find("<WORK>") != std::string::npos) address.kind = ContactAddress::Kind::kWork;
    }
    if (const auto country = card.groupCountries.find(group); !group.empty() && country != card.groupCountries.end())
      address.countryCode = country->second;
    contact.addresses.push_back(std::move(address));
  }
  // A contact with LABEL properties and no ADR: the labels' lines are its addresses.
  if (contact.addresses.empty()) {
    for (std::size_t i = 0; i < card.labels.size(); ++i) {
      ContactAddress address;
      address.kind = card.labelKinds[i];
      address.source = card.labels[i].source;
      address.street = {card.labels[i]};
      contact.addresses.push_back(std::move(address));
    }
  }
  ++contacts_;
  handlers_.contact(std::move(contact), ended);
}

void VcardReader::Finish() {
  switch (state_) {
    case State::kCr:
    case State::kCrCr:
    case State::kLineEnded:
      break;
    default:
      resume_ = state_;
      break;
  }
  // A soft line break at the very end of the file carries the value on
  // into nothing: its = is no text.
  if (resume_ == State::kValue && parameters_.quotedPrintable && lastValueByte_ == '=' && wanted_ && leftOut_.back() == 0 &&
      !value_.empty() && value_.back() == '=')
    value_.pop_back();
  EndProperty();
  state_ = State::kNoProperty;
  while (!open_.empty()) {
    Card card = std::move(open_.back());
    open_.pop_back();
    EndContact(card, false);
  }
  skipped_ = 0;
}

}  // namespace korvan
