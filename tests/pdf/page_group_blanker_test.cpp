// The page group blanker: the /Group entry of every page dictionary blanked
// to spaces of the same length, as Cairo 1.16 writes it and in other
// shapes a newer Cairo may give it, wherever the writes that carry it are
// cut; nothing else touched, a stream's data least of all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/page_group_blanker.h"

namespace korvan {
namespace {

std::string Blanked(const std::string& document, std::size_t cut) {
  std::string out;
  PageGroupBlanker blanker([&out](const unsigned char* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  const auto* bytes = reinterpret_cast<const unsigned char*>(document.data());
  EXPECT_TRUE(blanker.Write(bytes, cut));
  EXPECT_TRUE(blanker.Write(bytes + cut, document.size() - cut));
  EXPECT_TRUE(blanker.Finish());
  return out;
}

// The document without the marks { and }, the stretch between them blanked
// or as it stands.
std::string WithMarks(const std::string& marked, bool blank) {
  std::string text;
  bool inside = false;
  for (const char c : marked) {
    if (c == '{' || c == '}') {
      inside = c == '{';
      continue;
    }
    text += inside && blank ? ' ' : c;
  }
  return text;
}

// As Cairo 1.16 writes a page, then as a newer Cairo may: the group after
// the resources, on one line, by reference, with a comment inside; and a
// page whose dictionary holds a /Group of its resources' own, which stays.
const std::vector<std::string> kPages = {
    "2 0 obj\n<< /Type /Page % 1\n   /Parent 1 0 R\n   /MediaBox [ 0 0 612 792 ]\n   /Contents 4 0 R\n"
    "   {/Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n   >>}\n"
    "   /Resources 3 0 R\n>>\nendobj\n",
    "7 0 obj\n<< /Type /Page\n   /Parent 1 0 R\n   /Resources 3 0 R\n   {/Group << /Type /Group /S /Transparency "
    "/CS /DeviceRGB >>}\n   /StructParents 0\n>>\nendobj\n",
    "12 0 obj\n<</Parent 1 0 R/Contents 9 0 R{/Group 11 0 R}/Type/Page/MediaBox[0 0 252 72]>>\nendobj\n",
    "13 0 obj\n<< {/Group << /S /Transparency % a comment with >> in it\n /CS /DeviceRGB >>} /Type /Page\n"
    "   /Resources << /XObject << /x1 14 0 R >> /Group (not the page's) >> >>\nendobj\n",
};

TEST(PageGroupBlankerTest, EveryPagesGroupBecomesSpacesOfItsLengthWhereverTheWritesAreCut) {
  std::string marked = "%PDF-1.4\n%\xb5\xed\xae\xfb\n";
  for (const std::string& page : kPages) marked += page;
  marked += "xref\n0 14\n0000000000 65535 f \ntrailer\n<< /Size 14 /Root 15 0 R >>\nstartxref\n900\n%%EOF\n";
  const std::string document = WithMarks(marked, false);
  const std::string expected = WithMarks(marked, true);
  ASSERT_EQ(document.size(), expected.size());
  ASSERT_NE(document, expected);
  for (std::size_t cut = 0; cut <= document.size(); ++cut) {
    ASSERT_EQ(Blanked(document, cut), expected) << "cut at " << cut;
  }
}

// Groups of other objects stay (a form's own group, the page tree), and a
// stream's data passes unread, even where it holds what looks like a page.
TEST(PageGroupBlankerTest, OtherObjectsAndStreamDataPassUnchanged) {
  const std::string document =
      "%PDF-1.4\n"
      "5 0 obj\n<< /Type /XObject /Subtype /Form /Group << /S /Transparency >> /Length 6 0 R >>\nstream\n"
      "x\n9 0 obj\n<< /Type /Page /Group << /S /Transparency >> >>\nendobj\n\xff\x00 obj\nendstream\nendobj\n"
      "6 0 obj\n   61\nendobj\n"
      "1 0 obj\n<< /Type /Pages /Kids [ 2 0 R ] /Count 1 /Group << /S /Transparency >> >>\nendobj\n"
      "3 0 obj\n<< /Title (a /Type /Page /Group << >> in a string \\) still) >>\nendobj\n%%EOF\n";
  for (std::size_t cut = 0; cut <= document.size(); ++cut) {
    ASSERT_EQ(Blanked(document, cut), document) << "cut at " << cut;
  }
}

TEST(PageGroupBlankerTest, AFailedWriteIsToldAndAnObjectPastTheBoundPassesAsItIs) {
  const std::string text = "1 0 obj\n<< /Type /Page /Group << /S /Transparency >> >>\nendobj\n" + std::string(200, 'x');
  PageGroupBlanker failing([](const unsigned char*, std::size_t) { return false; });
  EXPECT_FALSE(failing.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  // A dictionary never closed is not held for ever.
  const std::string open = "1 0 obj\n<< /Type /Page /Group << /S /Transparency >>" +
                           std::string(PageGroupBlanker::kLongestHeldObject + 10, ' ');
  std::string out;
  PageGroupBlanker blanker([&out](const unsigned char* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  EXPECT_TRUE(blanker.Write(reinterpret_cast<const unsigned char*>(open.data()), open.size()));
  EXPECT_EQ(out, open);
}

}  // namespace
}  // namespace korvan
