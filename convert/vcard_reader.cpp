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
                             "X-MS-OL-DEFAULT-POSTAL-ADDRESS"})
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

VcardReader::VcardReader(std::string encoding, bool textIsUtf8, Handlers handlers)
    : encoding_(std::move(encoding)), textIsUtf8_(textIsUtf8), handlers_(std::move(handlers)) {}

VcardReader::~VcardReader() {
  for (auto& [name, converter] : converters_)
    if (converter != nullptr) iconv_close(static_cast<iconv_t>(converter));
}

void VcardReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (atLineEnd_) {
      if (c == '\n' && lastEndCr_) {
        lastEndCr_ = false;
        continue;
      }
      atLineEnd_ = false;
      lastEndCr_ = false;
      if (lineOpen_) {
        if (!inHead_ && quotedPrintable_ && lastValueByte_ == '=') {
          // A soft line break of quoted-printable: the value goes on, from
          // the first character of this line.
          if (!value_.empty() && value_.back() == '=' && valueLeftOut_ == 0) value_.pop_back();
          lastValueByte_ = 0;
        } else if (c == ' ' || c == '\t') {
          // A folded line. 2.1 folds at white space, which is text; 3.0 and
          // 4.0 add the white space, which is not.
          if (version_ == 21) Take(c);
          continue;
        } else {
          EndLine();
        }
      }
    }
    if (c == '\r' || c == '\n') {
      atLineEnd_ = true;
      lastEndCr_ = c == '\r';
      ++line_;
      continue;
    }
    if (!lineOpen_) StartLine();
    Take(c);
  }
}

void VcardReader::StartLine() {
  lineOpen_ = true;
  lineStart_ = line_;
  inHead_ = true;
  inQuote_ = false;
  headTooLong_ = false;
  head_.clear();
  wanted_ = false;
  quotedPrintable_ = false;
  lastValueByte_ = 0;
  value_.clear();
  valueLeftOut_ = 0;
}

void VcardReader::Take(char c) {
  if (inHead_) {
    if (c == '"') inQuote_ = !inQuote_;
    if (c == ':' && !inQuote_ && !headTooLong_) {
      inHead_ = false;
      HeadDone();
      return;
    }
    if (head_.size() < kHeadBytes) {
      head_ += c;
    } else {
      headTooLong_ = true;
    }
    return;
  }
  lastValueByte_ = c;
  if (!wanted_) return;
  if (valueLeftOut_ == 0 && (value_.size() < kValueBytes || (static_cast<unsigned char>(c) & 0xC0) == 0x80)) {
    value_ += c;
  } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
    ++valueLeftOut_;
  }
}

void VcardReader::HeadDone() {
  const std::vector<std::string> parts = HeadParts(head_);
  const std::string& named = parts[0];
  const std::size_t dot = named.rfind('.');
  group_ = dot == std::string::npos ? "" : Upper(named.substr(0, dot));
  name_ = Upper(Trimmed(dot == std::string::npos ? named : named.substr(dot + 1)));
  parameters_ = Parameters{};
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
  quotedPrintable_ = parameters_.quotedPrintable;
  wanted_ = !name_.empty() && IsWanted(name_);
}

void VcardReader::EndLine() {
  lineOpen_ = false;
  if (inHead_ || headTooLong_) {
    if (Trimmed(head_).empty() && !headTooLong_) return;  // a line of white space
    handlers_.notRead("line " + std::to_string(lineStart_) +
                      (depth_ > 0 ? ": no property (a name, a colon and a value), left out" : ": outside any vCard, left out"));
    return;
  }
  Property(group_, name_, parameters_);
}

std::string VcardReader::Decoded(const Parameters& parameters) {
  std::string bytes = value_;
  const bool transformed = parameters.quotedPrintable || parameters.base64;
  if (parameters.quotedPrintable) bytes = QuotedPrintableBytes(bytes);
  if (parameters.base64) bytes = Base64Bytes(bytes);
  if (textIsUtf8_ && !transformed) return bytes;
  // The character set the value names, else the file's, else UTF-8.
  std::string charset = parameters.charset;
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
      throw Refusal("line " + std::to_string(lineStart_) + ": byte " + ByteNumber(static_cast<unsigned char>(bytes[bad])) +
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
    throw Refusal("line " + std::to_string(lineStart_) + ": " +
                  (inLeft > 0 ? "byte " + ByteNumber(static_cast<unsigned char>(*in)) + " is not " + charset
                              : "a character of " + charset + " is cut short"));
  out.resize(out.size() - outLeft);
  return out;
}

Piece VcardReader::Text(const Parameters& parameters) {
  Piece piece;
  piece.text = Unescaped(Decoded(parameters), version_);
  piece.source = {lineStart_, 0};
  piece.charactersLeftOut = valueLeftOut_;
  return piece;
}

std::vector<Piece> VcardReader::Components(const Parameters& parameters) {
  std::vector<Piece> pieces;
  for (std::string& component : SplitComponents(Decoded(parameters), version_)) {
    Piece& piece = pieces.emplace_back();
    piece.text = std::move(component);
    piece.source = {lineStart_, 0};
  }
  if (!pieces.empty()) pieces.back().charactersLeftOut = valueLeftOut_;
  return pieces;
}

void VcardReader::Property(const std::string& group, const std::string& name, const Parameters& parameters) {
  if (name == "BEGIN" || name == "END") {
    if (Upper(Trimmed(value_)) != "VCARD") return;
    if (name == "BEGIN") {
      if (depth_++ == 0) {
        contact_ = Contact{};
        contact_.source = {lineStart_, 0};
        version_ = 30;
      }
    } else if (depth_ == 0) {
      handlers_.notRead("line " + std::to_string(lineStart_) + ": END:VCARD without its BEGIN:VCARD, left out");
    } else if (--depth_ == 0) {
      EndContact(true);
    }
    return;
  }
  if (depth_ == 0) {
    handlers_.notRead("line " + std::to_string(lineStart_) + ": outside any vCard, left out");
    return;
  }
  if (depth_ > 1 || !wanted_) return;  // a vCard inside this one (2.1's AGENT) is not this contact
  if (name == "VERSION") {
    const std::string version = Trimmed(value_);
    version_ = version == "2.1" ? 21 : version.starts_with("4") ? 40 : 30;
  } else if (name == "FN") {
    if (contact_.formattedName.text.empty()) contact_.formattedName = Text(parameters);
  } else if (name == "N") {
    if (!contact_.nameParts.empty()) return;
    std::vector<Piece> parts = Components(parameters);
    parts.resize(5, Piece{"", {lineStart_, 0}});
    // family; given; additional; prefix; suffix, put together in the order a name is written.
    contact_.nameParts = {parts[3], parts[1], parts[2], parts[0], parts[4]};
  } else if (name == "ORG") {
    if (!contact_.organisation.text.empty()) return;
    Piece organisation{"", {lineStart_, 0}};
    for (const Piece& unit : Components(parameters)) {
      if (Trimmed(unit.text).empty()) continue;
      organisation.text += (organisation.text.empty() ? "" : ", ") + unit.text;
      organisation.charactersLeftOut = unit.charactersLeftOut;
    }
    contact_.organisation = organisation;
  } else if (name == "ADR") {
    if (addresses_.size() >= Contact::kAddressesAtMost) {
      ++contact_.addressesLeftOut;
      return;
    }
    std::vector<Piece> parts = Components(parameters);
    parts.resize(7, Piece{"", {lineStart_, 0}});
    ContactAddress address;
    address.source = {lineStart_, 0};
    address.kind = parameters.home ? ContactAddress::Kind::kHome
                                   : parameters.work ? ContactAddress::Kind::kWork : ContactAddress::Kind::kOther;
    address.preferred = parameters.preferred;
    address.preference = parameters.preference;
    address.poBox = parts[0];
    address.extended = parts[1];
    address.street = {parts[2]};
    address.locality = parts[3];
    address.region = parts[4];
    address.postalCode = parts[5];
    address.country = parts[6];
    addresses_.emplace_back(group, std::move(address));
  } else if (name == "LABEL") {
    if (labels_.size() >= kLabelsAtMost) return;
    labels_.push_back(Text(parameters));
    labelKinds_.push_back(parameters.home ? ContactAddress::Kind::kHome
                                          : parameters.work ? ContactAddress::Kind::kWork : ContactAddress::Kind::kOther);
  } else if (name == "X-ABLABEL") {
    if (!group.empty()) groupLabels_[group] = Upper(Trimmed(Decoded(parameters)));
  } else if (name == "X-ABADR") {
    if (!group.empty()) groupCountries_[group] = Trimmed(Decoded(parameters));
  } else if (name == "X-MS-OL-DEFAULT-POSTAL-ADDRESS") {
    const std::string kind = Trimmed(value_);
    if (kind == "1") contact_.defaultPostal = ContactAddress::Kind::kHome;
    if (kind == "2") contact_.defaultPostal = ContactAddress::Kind::kWork;
    if (kind == "3") contact_.defaultPostal = ContactAddress::Kind::kOther;
  }
}

void VcardReader::EndContact(bool ended) {
  for (auto& [group, address] : addresses_) {
    if (const auto label = groupLabels_.find(group); !group.empty() && label != groupLabels_.end()) {
      // Apple's own labels, such as _$!<Home>!$_; any other is the user's.
      if (label->second.find("<HOME>") != std::string::npos) address.kind = ContactAddress::Kind::kHome;
      if (label->second.find("<WORK>") != std::string::npos) address.kind = ContactAddress::Kind::kWork;
    }
    if (const auto country = groupCountries_.find(group); !group.empty() && country != groupCountries_.end())
      address.countryCode = country->second;
    contact_.addresses.push_back(std::move(address));
  }
  // A contact with LABEL properties and no ADR: the labels' lines are its addresses.
  if (contact_.addresses.empty()) {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      ContactAddress address;
      address.kind = labelKinds_[i];
      address.source = labels_[i].source;
      address.street = {labels_[i]};
      contact_.addresses.push_back(std::move(address));
    }
  }
  addresses_.clear();
  labels_.clear();
  labelKinds_.clear();
  groupLabels_.clear();
  groupCountries_.clear();
  ++contacts_;
  handlers_.contact(std::move(contact_), ended);
  contact_ = Contact{};
}

void VcardReader::Finish() {
  if (lineOpen_) EndLine();
  atLineEnd_ = false;
  if (depth_ > 0) {
    depth_ = 0;
    EndContact(false);
  }
}

}  // namespace korvan
