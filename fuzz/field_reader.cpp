// The field-reading rule over arbitrary bytes, straight from memory and
// through the file slot with the host handing the file over in pieces.
//
// Properties: reading stops at the end of the data and at the first 1Ah byte
// (the bytes after it never change a value); every field read moves on, so
// reading until the end terminates; AtFileEnd consumes nothing; the slot's
// buffering changes no value; AtFileEnd true means the next field raises 62;
// quoted lines as they are written read back as they were; and the values
// are those of the rule as stated, worked out here on their own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_time_error.h"
#include "files/field_reader.h"
#include "files/file_channel.h"
#include "fuzz/fuzz_check.h"

namespace korvan {
namespace {

// One file, handed over in pieces whose sizes cycle through `pieces`, so the
// slot's refills land anywhere in a field.
class PieceFileSystem : public FileSystem {
 public:
  PieceFileSystem(std::string bytes, std::vector<std::size_t> pieces) : bytes_(std::move(bytes)), pieces_(std::move(pieces)) {}
  DosPath CurrentDirectory() override { return {}; }
  FileFailure OpenForReading(const DosPath&, FileHandle& handle) override {
    handle = 3;
    position_ = 0;
    return FileFailure::kNone;
  }
  FileFailure OpenForWriting(const DosPath&, FileHandle&) override { return FileFailure::kAccessDenied; }
  FileFailure Read(FileHandle, char* buffer, std::size_t size, std::size_t& got) override {
    const std::size_t piece = pieces_[reads_++ % pieces_.size()];
    got = std::min({piece, size, bytes_.size() - position_});
    bytes_.copy(buffer, got, position_);
    position_ += got;
    return FileFailure::kNone;
  }
  FileFailure Write(FileHandle, const char*, std::size_t, std::size_t& written) override {
    written = 0;
    return FileFailure::kIoError;
  }
  FileFailure Truncate(FileHandle, std::uint64_t) override { return FileFailure::kIoError; }
  FileFailure Close(FileHandle) override { return FileFailure::kNone; }
  FileFailure List(const DosPath&, std::vector<DirectoryEntry>&) override { return FileFailure::kNone; }
  FileFailure FreeSpace(const DosPath&, std::uint64_t& bytes) override {
    bytes = 0;
    return FileFailure::kNone;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
};

// The reading rule as it is stated, over the data before the end mark, for
// the values to be compared with.
std::vector<LabelLine> ModelFields(std::string_view data) {
  const auto at = [&](std::size_t k) { return k < data.size() ? static_cast<int>(static_cast<unsigned char>(data[k])) : -1; };
  std::vector<LabelLine> fields;
  std::size_t i = 0;
  for (;;) {
    while (at(i) == ' ') ++i;
    if (at(i) < 0) return fields;
    LabelLine value;
    if (at(i) == '"') {
      bool closed = false;
      for (++i; at(i) >= 0;) {
        const int c = at(i++);
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != 0) value += static_cast<char>(c);
      }
      if (closed) {
        while (at(i) == ' ') ++i;
        if (at(i) == ',') {
          ++i;
        } else if (at(i) == '\r') {
          if (at(++i) == '\n') ++i;
        }
      }
    } else {
      Text collected;
      for (int c; (c = at(i)) >= 0;) {
        ++i;
        if (c == ',') break;
        if (c == '\r') {
          if (at(i) == '\n') ++i;
          break;
        }
        if (c == '\n') {
          if (at(i) == '\r') ++i;
        } else if (c != 0) {
          collected += static_cast<char>(c);
        }
      }
      const std::size_t first = collected.find_first_not_of(" \t\n");
      if (first != Text::npos) {
        value = collected.substr(first, collected.find_last_not_of(' ') + 1 - first);
        if (value[0] == '"') {
          const std::size_t close = value.find('"', 1);
          value = value.substr(1, close == Text::npos ? Text::npos : close - 1);
        }
      }
    }
    fields.push_back(std::move(value));
  }
}

// Every field until the end, read from memory, with the positions checked.
std::vector<LabelLine> ReadAllFromMemory(std::string_view bytes, std::size_t limit) {
  MemoryByteSource source(bytes);
  std::vector<LabelLine> fields;
  for (;;) {
    const std::size_t before = source.Position();
    std::optional<LabelLine> field = ReadFieldFrom(source);
    KORVAN_CHECK(source.Position() <= limit, "the reader never goes past the end of the data or a 1Ah byte");
    if (!field) {
      // At the end every further read meets the end again, in the same place.
      const std::size_t atEnd = source.Position();
      KORVAN_CHECK(!ReadFieldFrom(source), "after the end of the data, the end again");
      KORVAN_CHECK(source.Position() == atEnd, "a read at the end moves nothing");
      return fields;
    }
    KORVAN_CHECK(source.Position() > before, "every field read consumes at least one byte");
    KORVAN_CHECK(field->size() <= source.Position() - before, "a value is made of bytes that were consumed");
    fields.push_back(std::move(*field));
  }
}

// Every field until the end through the file slot: AtFileEnd before each
// field `endChecks` times, and ReadField until it raises 62.
std::vector<LabelLine> ReadAllFromSlot(const std::string& bytes, std::vector<std::size_t> pieces, int endChecks) {
  PieceFileSystem files(bytes, std::move(pieces));
  FileChannel channel(files);
  channel.OpenForReading("F", ".lpi");
  std::vector<LabelLine> fields;
  // Each field takes one byte at least: more fields than bytes is a loop.
  while (fields.size() <= bytes.size()) {
    bool atEnd = false;
    for (int i = 0; i < endChecks; ++i) {
      const bool answer = channel.AtFileEnd();
      KORVAN_CHECK(i == 0 || answer == atEnd, "AtFileEnd asked again gives the same answer");
      atEnd = answer;
    }
    try {
      fields.push_back(channel.ReadField());
      KORVAN_CHECK(endChecks == 0 || !atEnd, "a field is read only where AtFileEnd said there was data");
    } catch (const RunTimeError& error) {
      KORVAN_CHECK(error.number == kInputPastEndOfFile, "the only error of reading is 62");
      KORVAN_CHECK(channel.AtFileEnd(), "after 62, AtFileEnd is true");
      channel.CloseChannel();
      return fields;
    }
  }
  fuzz::Broken("reading until the end terminates", __FILE__, __LINE__);
}

// Whole lines as WriteQuotedLine puts them in a file, read back as a
// mailing list is: AtFileEnd before each value.
void CheckLinesReadBack(fuzz::Bytes& in) {
  const std::uint8_t shape = in.Next();
  std::vector<LabelLine> lines(1);
  for (char c : in.Rest()) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '"' && c != '\0' && c != '\x1a') {
      // A double quote ends the value early, a NUL is dropped and a 1Ah ends
      // the data: only lines without them come back as written.
      lines.back() += c;
    }
  }
  std::string file;
  for (const LabelLine& line : lines) file += '"' + line + "\"\r\n";
  if (shape & 1) file.resize(file.size() - 2);  // without the last line end
  if (shape & 2) file += "\x1a\"junk\"\r\n";    // an end mark and bytes after it
  PieceFileSystem files(file, {1 + static_cast<std::size_t>(shape >> 2)});
  FileChannel channel(files);
  channel.OpenForReading("LIST", ".lpi");
  for (const LabelLine& line : lines) {
    KORVAN_CHECK(!channel.AtFileEnd(), "a written line is there to be read");
    KORVAN_CHECK(channel.ReadField() == line, "a line without quote, NUL or 1Ah reads back as written");
  }
  KORVAN_CHECK(channel.AtFileEnd(), "after the last line the file is at its end");
}

}  // namespace
}  // namespace korvan

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  fuzz::Bytes in(data, size);
  const std::uint8_t mode = in.Next();
  if (mode & 0x80) {
    CheckLinesReadBack(in);
    return 0;
  }
  // Piece sizes 1 to 8, four of them, for the host's reads.
  std::vector<std::size_t> pieces;
  for (int i = 0; i < 4; ++i) pieces.push_back(1 + (mode >> (i * 2) & 3) + (i == 0 ? 4 * (mode >> 6 & 1) : 0));
  const std::string bytes = in.Rest();
  const std::size_t mark = bytes.find('\x1a');
  const std::size_t limit = mark == std::string::npos ? bytes.size() : mark;

  const std::vector<LabelLine> fields = ReadAllFromMemory(bytes, limit);
  KORVAN_CHECK(ReadAllFromMemory(std::string_view(bytes).substr(0, limit), limit) == fields,
               "the bytes after the first 1Ah never change a value");
  KORVAN_CHECK(ModelFields(std::string_view(bytes).substr(0, limit)) == fields, "the values are those of the reading rule");
  for (const LabelLine& field : fields)
    KORVAN_CHECK(field.find('\0') == LabelLine::npos, "NUL bytes are dropped from every value");

  KORVAN_CHECK(ReadAllFromSlot(bytes, pieces, 0) == fields, "the file slot reads the values memory reads");
  KORVAN_CHECK(ReadAllFromSlot(bytes, pieces, 1) == fields, "AtFileEnd before each field changes no value");
  KORVAN_CHECK(ReadAllFromSlot(bytes, {bytes.size() + 1}, 2) == fields,
               "AtFileEnd twice changes nothing, and one large read gives the same values");
  return 0;
}
