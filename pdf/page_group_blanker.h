#pragma once
// Cairo (1.16 and since) gives every PDF page a transparency group, with no
// way to ask it not to, though Korvan's pages hold only opaque black text
// and grey lines. A page with a group is taken by CUPS's filters (pdftopdf,
// then Ghostscript or pdftops) for a page that needs flattening, and comes
// out of a queue such as cups-pdf as a picture of 300 dots an inch with no
// text. This filter blanks the group's entry in each page dictionary to
// spaces as the document is written: every byte keeps its offset, so the
// cross-reference table stays true, and the page draws as before.
//
// It reads the document's objects as they pass: an object whose value is a
// dictionary of /Type /Page has its /Group entry, whatever its layout or
// place among the entries, blanked from its key to the end of its value; a
// stream's data passes unread. Only the object being read is held, up to
// kLongestHeldObject bytes; a longer one passes as it is. The document must
// have no object streams (PDF 1.4), whose pages would pass unseen.

#include <cstddef>
#include <functional>
#include <string>

namespace korvan {

class PageGroupBlanker {
 public:
  static constexpr std::size_t kLongestHeldObject = 64 * 1024;

  // `out` takes the bytes in order; false from it is a failed write.
  explicit PageGroupBlanker(std::function<bool(const unsigned char*, std::size_t)> out) : out_(std::move(out)) {}

  // The next bytes of the document. Bytes that may belong to an object not
  // yet read whole are held back until a later call shows what they are.
  bool Write(const unsigned char* data, std::size_t size);
  // The document's end: the bytes held back go out.
  bool Finish();

 private:
  enum class Place { kBetweenObjects, kInObject, kInStream };

  // Goes on reading held_ from the place it stands; false when more bytes
  // are needed.
  bool Step();
  bool Send(std::size_t size);

  std::function<bool(const unsigned char*, std::size_t)> out_;
  std::string held_;
  Place place_ = Place::kBetweenObjects;
  std::size_t scanned_ = 0;  // of the object held, the bytes looked through for its end
  bool failed_ = false;
};

}  // namespace korvan
