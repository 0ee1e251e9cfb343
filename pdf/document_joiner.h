#pragma once
// One PDF document out of the parts Cairo writes of it. Cairo keeps, to a
// document's end, the place of every object and every page, some 52 bytes
// a page: a million labels on the roll, one a page, would hold 50 MB. So
// the printer makes a long document in parts of at most kPagesPerPart
// pages, each a document of Cairo's own, and this filter joins them as
// they are written: the first part's objects keep their numbers, a later
// part's are numbered on after them; each part's page tree is left out,
// its pages made the kids of one page tree written at the end with the
// cross-reference table and trailer, which name the last part's catalog
// and information; every part's own header, table and trailer are left
// out. What it keeps to the end is the place of each object and the number
// of each page, some 20 bytes a page.
//
// A document of one part passes byte for byte as Cairo wrote it. Stream
// data passes unread; only the object being read is held. The parts must
// have no object streams (PDF 1.4, or Cairo before 1.17.6).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvan {

inline constexpr std::int64_t kPagesPerPart = 10000;

class DocumentJoiner {
 public:
  // `out` takes the bytes in order; false from it is a failed write.
  explicit DocumentJoiner(std::function<bool(const unsigned char*, std::size_t)> out) : out_(std::move(out)) {}

  // The next bytes of the part being written.
  bool Write(const unsigned char* data, std::size_t size);
  // The part being written is about to be ended, and another follows: its
  // ending (page tree, table, trailer) is the joined document's from here.
  void AnotherPartFollows();
  // Its bytes have all been written; the next part begins.
  void PartBegins();
  // The last part has been written whole: the document's end goes out.
  bool Finish();

 private:
  enum class Place { kBetweenObjects, kInObject, kInStream, kAfterStream };

  // Numbers kept a chunk at a time, so that growing never copies them.
  class Numbers {
   public:
    void Set(std::size_t index, std::uint32_t value);
    std::uint32_t Get(std::size_t index) const;
    void Append(std::uint32_t value) { Set(size_, value); }
    std::size_t Size() const { return size_; }

   private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::vector<std::unique_ptr<std::uint32_t[]>> chunks_;
    std::size_t size_ = 0;
  };

  bool Step();
  bool TakeObject();
  std::uint32_t NewNumber(std::uint64_t old) const;
  bool Emit(const char* data, std::size_t size);
  // The first `size` bytes held go out, or are dropped between the objects
  // of a joined document.
  void Pass(std::size_t size, bool drop);
  bool WriteEnd();

  std::function<bool(const unsigned char*, std::size_t)> out_;
  std::string held_;
  Place place_ = Place::kBetweenObjects;
  std::size_t scanned_ = 0;  // of the object held, the bytes looked through for its end
  bool failed_ = false;
  bool joined_ = false;
  std::uint64_t position_ = 0;  // bytes gone out

  // The part being read: the number its objects are moved by, and the
  // number it gave its page tree.
  std::uint32_t moveBy_ = 0;
  std::uint64_t partPageTree_ = 1;
  // Each part's first object number and where the part began.
  struct Part {
    std::uint32_t first;
    std::uint64_t start;
  };
  std::vector<Part> parts_ = {{0, 0}};
  Numbers offsets_;  // each object's place past its part's start, kNoObject if none
  Numbers pages_;    // each page's object number, in order
  std::uint32_t highest_ = 0;
  std::uint32_t catalog_ = 0, info_ = 0;
};

}  // namespace korvan
