#include "files/plain_lines.h"

#include <cstring>

namespace korvan {
namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// A byte that is below 32 or a quote (22h). With its bit 1 flipped, the
// quote becomes 20h and every byte below 32 stays below 32, while 20h and
// 21h become 22h and 23h: so one test, "below 33", tells them.
constexpr bool Special(unsigned char b) { return (b ^ 2) < 33; }

// No LF past the end of the window, in the last word or the one after it.
void ClearLineEndsPastEnd(std::size_t size, std::uint64_t* lineEnds) {
  const std::size_t words = (size + 63) / 64;
  if (size % 64 != 0) lineEnds[words - 1] &= ~(kAll << (size % 64));
  lineEnds[words] = 0;
}

// Every byte past the end of the window odd, in the last word and the one
// after it.
void SetOddPastEnd(std::size_t size, std::uint64_t* odd) {
  const std::size_t words = (size + 63) / 64;
  if (size % 64 != 0) odd[words - 1] |= kAll << (size % 64);
  odd[words] = kAll;
}

// Turns the marks of the special bytes into those of the odd ones, word by
// word, with the neighbouring words' LFs for the bits at a word's edges.
void KeepOdd(std::size_t size, const std::uint64_t* lineEnds, std::uint64_t* special) {
  const std::size_t words = (size + 63) / 64;
  std::uint64_t before = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t here = lineEnds[w];
    const std::uint64_t after = lineEnds[w + 1];
    // A LF, the two bytes before it, the byte after it.
    const std::uint64_t near = here | (here >> 1 | after << 63) | (here >> 2 | after << 62) | (here << 1 | before >> 63);
    special[w] &= ~near;
    before = here;
  }
}

#if defined(__SSE2__)
// 16 bytes at a time with the compiler's vector types, and the SSE2
// instruction that gathers the top bit of each byte into a 16-bit mask.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef char Flags16 __attribute__((vector_size(16)));

void MarkSpecial(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* special) {
  const std::size_t words = (size + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t ends = 0;
    std::uint64_t specials = 0;
    for (int part = 0; part < 4; ++part) {
      Bytes16 x;
      std::memcpy(&x, bytes + 64 * w + 16 * part, sizeof x);
      const auto lf = static_cast<std::uint64_t>(__builtin_ia32_pmovmskb128((Flags16)(x == 0x0A)) & 0xFFFF);
      const auto sp = static_cast<std::uint64_t>(__builtin_ia32_pmovmskb128((Flags16)((x ^ 2) < 33)) & 0xFFFF);
      ends |= lf << (16 * part);
      specials |= sp << (16 * part);
    }
    lineEnds[w] = ends;
    special[w] = specials;
  }
}
#endif

void MarkSpecialBytewise(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* special) {
  const std::size_t words = (size + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t ends = 0;
    std::uint64_t specials = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      const auto b = static_cast<unsigned char>(bytes[64 * w + i]);
      ends |= std::uint64_t{b == 0x0A} << i;
      specials |= std::uint64_t{Special(b)} << i;
    }
    lineEnds[w] = ends;
    special[w] = specials;
  }
}

// From the marks of the special bytes to those of the odd ones. The line
// ends past the end go first: a LF in the bytes that follow would otherwise
// hide an odd byte just before the end.
void KeepOddMarks(std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
  ClearLineEndsPastEnd(size, lineEnds);
  KeepOdd(size, lineEnds, odd);
  SetOddPastEnd(size, odd);
}

}  // namespace

void MarkLines(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
#if defined(__SSE2__)
  MarkSpecial(bytes, size, lineEnds, odd);
#else
  MarkSpecialBytewise(bytes, size, lineEnds, odd);
#endif
  KeepOddMarks(size, lineEnds, odd);
}

void MarkLinesBytewise(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
  MarkSpecialBytewise(bytes, size, lineEnds, odd);
  KeepOddMarks(size, lineEnds, odd);
}

std::size_t FirstOddByte(const std::uint64_t* odd, std::size_t from) {
  std::size_t w = from / 64;
  std::uint64_t bits = odd[w] & (kAll << (from % 64));
  while (bits == 0) bits = odd[++w];
  return 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
}

}  // namespace korvan
