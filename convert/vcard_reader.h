#pragma once
// Contacts from a vCard file (versions 2.1, 3.0 and 4.0) as address books
// write them, a part of the file at a time: folded lines, 2.1's
// QUOTED-PRINTABLE with its soft line breaks and its CHARSET, BASE64 text,
// the escapes \, \; \n \N and \\, groups (item1.ADR with Apple's
// item1.X-ABLabel and item1.X-ABADR), TYPE and PREF parameters in each
// version's spelling, any number of ADR and LABEL properties, CATEGORIES,
// Outlook's X-MS-OL-DEFAULT-POSTAL-ADDRESS, and a vCard inside another
// (2.1's AGENT, or a card whose END:VCARD is missing), read as a contact of
// its own. Only the properties a label needs are held, each only up to a
// bound (a structured value such as ADR up to the bound in each component),
// so that a photo of a hundred megabytes or a card of a million lines costs
// no more memory than a short one.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/contact.h"

namespace korvan {

class VcardReader {
 public:
  // Bytes of a property's value held at most (of each component of a
  // structured value); the rest is counted.
  static constexpr std::size_t kValueBytes = 16 * 1024;
  // Bytes of a property's name and parameters; a longer one is no property.
  static constexpr std::size_t kHeadBytes = 1024;
  // LABEL properties of a contact held at most.
  static constexpr std::size_t kLabelsAtMost = 16;
  // Components of a structured value held at most (ADR has 7); the
  // separators past them are text of the last.
  static constexpr std::size_t kComponentsAtMost = 16;
  // Groups of a contact (CATEGORIES) held at most.
  static constexpr std::size_t kGroupsAtMost = 64;
  // Contacts open at once: a vCard inside a vCard inside ... this deep; one
  // deeper is told and left out.
  static constexpr std::size_t kOpenAtMost = 4;

  struct Handlers {
    // A contact at its END:VCARD, or at the end of the file (`ended` false).
    std::function<void(Contact&& contact, bool ended)> contact;
    // A line that is no property of a vCard, or lies outside any: "line 7:
    // ...".
    std::function<void(std::string&& report)> notRead;
    // A vCard that began inside another: "line 7: ...". It is read as a
    // contact of its own, the one around it going on after its END:VCARD.
    std::function<void(std::string&& report)> nested;
  };

  // `encoding` is the character set of values that name none (CHARSET);
  // empty for UTF-8. With `textIsUtf8` the bytes fed are UTF-8 already (the
  // file was turned into it), and only the bytes that quoted-printable or
  // BASE64 gives are turned with a CHARSET or `encoding`. `valueBytes` is
  // the bound of a value (a test or fuzz target gives a small one).
  VcardReader(std::string encoding, bool textIsUtf8, Handlers handlers, std::size_t valueBytes = kValueBytes);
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
  // Where the reader stands. A property is a logical line: a name, its
  // parameters, a colon and a value, over physical lines joined by folds or
  // quoted-printable's soft line breaks.
  enum class State {
    kNoProperty,   // before the first character of a property
    kHead,         // the name and parameters, up to the colon
    kHeadQuoted,   // a quoted parameter value, whose ; and : are text
    kHeadTooLong,  // a head past kHeadBytes: no property, read to its end
    kValue,        // the value
    kCr,           // a line ended at a CR: an LF may follow, or CR LF (CR CR LF is one line end)
    kCrCr,         // CR CR: an LF makes the three one line end; anything else, two
    kLineEnded,    // a line of a property ended: a blank or tab folds it, a soft break carries it on
  };

  struct Parameters {
    bool quotedPrintable = false;
    bool base64 = false;
    std::string charset;
    bool home = false, work = false, preferred = false;
    int preference = 0;
  };

  // A contact being read, with what it holds until its END:VCARD.
  struct Card {
    int version = 30;  // 21, 30 or 40
    Contact contact;
    std::vector<std::pair<std::string, ContactAddress>> addresses;  // by group
    std::vector<Piece> labels;
    std::vector<ContactAddress::Kind> labelKinds;
    std::map<std::string, std::string> groupLabels;     // X-ABLabel by group
    std::map<std::string, std::string> groupCountries;  // X-ABADR by group
  };

  void Take(char c);
  void TakeValue(char c);
  void EndPhysicalLine();
  void StartProperty();
  void EndProperty();
  void HeadDone();
  void Property();
  void Begin();
  void End();
  void Content();
  void TakeName();
  void TakeAddress();
  void TakeLabel();
  void TakeCategories();
  void EndContact(Card& card, bool ended);
  std::string Decoded();
  std::vector<Piece> Components();
  Piece Text();

  std::string encoding_;
  bool textIsUtf8_;
  Handlers handlers_;
  std::size_t valueBytes_;
  std::map<std::string, void*> converters_;  // iconv_t by character set

  State state_ = State::kNoProperty;
  State resume_ = State::kNoProperty;  // the state a line end interrupted (kLineEnded, kCr, kCrCr)
  std::size_t line_ = 1;               // the physical line being read
  // The property being read.
  std::size_t propertyLine_ = 0;  // where it began
  std::string head_;
  std::string group_, name_;
  Parameters parameters_;
  bool wanted_ = false;             // its value is held
  bool structured_ = false;         // its value has components (N, ADR, ORG)
  char lastValueByte_ = 0;          // for quoted-printable's soft line break
  bool escaping_ = false;           // the last value byte held was an escaping backslash
  std::string value_;               // up to valueBytes_ a component, whole characters
  std::size_t componentBytes_ = 0;  // bytes of the last component held
  std::size_t components_ = 1;
  std::vector<std::size_t> leftOut_;  // characters past the bound, by component

  // The contacts open: the innermost last; empty outside any vCard.
  std::vector<Card> open_;
  std::size_t skipped_ = 0;  // vCards begun past kOpenAtMost, still open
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
