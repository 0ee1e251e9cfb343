#pragma once
// Contacts from a vCard file (versions 2.1, 3.0 and 4.0) as address books
// write them, a part of the file at a time: folded lines, 2.1's
// QUOTED-PRINTABLE with its soft line breaks and its CHARSET, BASE64 text,
// the escapes \, \; \n and \\, groups (item1.ADR with Apple's item1.X-ABLabel
// and item1.X-ABADR), TYPE and PREF parameters in each version's spelling,
// any number of ADR and LABEL properties, and Outlook's
// X-MS-OL-DEFAULT-POSTAL-ADDRESS. Only the properties a label needs are
// held, each only up to a bound, so that a photo of a hundred megabytes or
// a card of a million lines costs no more memory than a short one.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/contact.h"

namespace korvan {

class VcardReader {
 public:
  // Bytes of a property's value held at most; the rest is counted.
  static constexpr std::size_t kValueBytes = 16 * 1024;
  // Bytes of a property's name and parameters; a longer one is no property.
  static constexpr std::size_t kHeadBytes = 1024;
  // LABEL properties of a contact held at most.
  static constexpr std::size_t kLabelsAtMost = 16;

  struct Handlers {
    // A contact at its END:VCARD, or at the end of the file (`ended` false).
    std::function<void(Contact&& contact, bool ended)> contact;
    // A line that is no property of a vCard, or lies outside any: "line 7:
    // ...".
    std::function<void(std::string&& report)> notRead;
  };

  // `encoding` is the character set of values that name none (CHARSET);
  // empty for UTF-8. With `textIsUtf8` the bytes fed are UTF-8 already (the
  // file was turned into it), and only the bytes that quoted-printable or
  // BASE64 gives are turned with a CHARSET or `encoding`.
  VcardReader(std::string encoding, bool textIsUtf8, Handlers handlers);
  ~VcardReader();
  VcardReader(const VcardReader&) = delete;
  VcardReader& operator=(const VcardReader&) = delete;

  // The next bytes of the file. Throws Refusal when a value is not valid in
  // its character set ("line 7: byte E9 is not UTF-8").
  void Feed(std::string_view bytes);
  // The end of the file.
  void Finish();

  std::size_t contacts() const { return contacts_; }

 private:
  struct Parameters {
    bool quotedPrintable = false;
    bool base64 = false;
    std::string charset;
    bool home = false, work = false, preferred = false;
    int preference = 0;
  };

  void Take(char c);
  void StartLine();
  void EndLine();
  void HeadDone();
  void Property(const std::string& group, const std::string& name, const Parameters& parameters);
  void EndContact(bool ended);
  std::string Decoded(const Parameters& parameters);
  std::vector<Piece> Components(const Parameters& parameters);
  Piece Text(const Parameters& parameters);

  std::string encoding_;
  bool textIsUtf8_;
  Handlers handlers_;
  std::map<std::string, void*> converters_;  // iconv_t by character set

  // The physical line being read, and the logical line (a property) it is part of.
  std::size_t line_ = 1;
  bool atLineEnd_ = false;
  bool lastEndCr_ = false;
  bool lineOpen_ = false;
  std::size_t lineStart_ = 0;
  bool inHead_ = true;
  bool inQuote_ = false;
  bool headTooLong_ = false;
  std::string head_;
  bool wanted_ = false;
  bool quotedPrintable_ = false;
  char lastValueByte_ = 0;
  std::string value_;
  std::size_t valueLeftOut_ = 0;  // characters past kValueBytes
  std::string group_, name_;
  Parameters parameters_;

  // The contact being read.
  int version_ = 30;  // 21, 30 or 40
  int depth_ = 0;     // nested BEGIN:VCARD (2.1's AGENT) deeper than 1 are skipped
  Contact contact_;
  std::vector<std::pair<std::string, ContactAddress>> addresses_;  // by group
  std::vector<Piece> labels_;
  std::vector<ContactAddress::Kind> labelKinds_;
  std::map<std::string, std::string> groupLabels_;     // X-ABLabel by group
  std::map<std::string, std::string> groupCountries_;  // X-ABADR by group
  std::size_t contacts_ = 0;
};

// A quoted-printable value's bytes; "=" not followed by two hex digits stays.
std::string QuotedPrintableBytes(std::string_view value);
// A BASE64 value's bytes; characters outside the alphabet are skipped.
std::string Base64Bytes(std::string_view value);
// The components of a structured value (N, ADR, ORG) at its unescaped ;
// with the escapes of the version read (2.1 knows only \;).
std::vector<std::string> SplitComponents(std::string_view value, int version);
// A text value with its escapes read.
std::string Unescaped(std::string_view value, int version);

}  // namespace korvan
