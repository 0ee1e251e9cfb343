#pragma once
// Cairo (1.16 and since) gives every PDF page a transparency group, with no
// way to ask it not to, though Korvan's pages hold only opaque black text
// and grey lines. A page with a group is taken by CUPS's filters (pdftopdf,
// then Ghostscript or pdftops) for a page that needs flattening, and comes
// out of a queue such as cups-pdf as a picture of 300 dots an inch with no
// text. This filter blanks the group's entry in each page dictionary to
// spaces as the document is written: every byte keeps its offset, so the
// cross-reference table stays true, and the page draws as before.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvan {

// The entry as Cairo writes it into a page dictionary.
inline constexpr std::string_view kCairoPageGroup =
    "   /Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n   >>\n";

class PageGroupBlanker {
 public:
  // `out` takes the bytes in order; false from it is a failed write.
  explicit PageGroupBlanker(std::function<bool(const unsigned char*, std::size_t)> out) : out_(std::move(out)) {}

  // The next bytes of the document. Bytes that may begin an entry are held
  // back until the next call shows whether they do.
  bool Write(const unsigned char* data, std::size_t size);
  // The document's end: the bytes held back go out.
  bool Finish();

 private:
  std::function<bool(const unsigned char*, std::size_t)> out_;
  std::string held_;
};

}  // namespace korvan
