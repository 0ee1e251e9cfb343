#include "files/plain_lines.h"

#include <cstring>

namespace korvan {
namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// A byte that is below 32 or a quote (22h). With its bit 1 flipped, the
// quote becomes 20h and every byte below 32 stays below 32, while 20h and
// 21h become 22h and 23h: so one test, "below 33", tells them.
constexpr bool Special(unsigned char b) { return (b ^ 2) < 33; }

// The marks of 64 bytes: their LFs, and their special bytes.
struct WordMarks {
  std::uint64_t ends = 0;
  std::uint64_t special = 0;
};

// The vector ways are built for their instruction sets function by function
// (gnu::target), not for the whole file, and chosen at run time: a build for
// a processor without SSE2 (Debian's i386 baseline) still has them for the
// processors that do. Elsewhere only the bytewise way is built.
#if defined(__x86_64__) || defined(__i386__)
#define KORVAN_X86_MARKING 1
#endif

#ifdef KORVAN_X86_MARKING
// 16 bytes at a time with the compiler's vector types, and the SSE2
// instruction that gathers the top bit of each byte into a 16-bit mask;
// or 32 at a time, with its AVX2 form, where the processor has it.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef char Flags16 __attribute__((vector_size(16)));
typedef unsigned char Bytes32 __attribute__((vector_size(32)));
typedef char Flags32 __attribute__((vector_size(32)));

[[gnu::target("sse2")]] inline WordMarks MarkWordSse2(const char* bytes) {
  WordMarks marks;
  for (int part = 0; part < 4; ++part) {
    Bytes16 x;
    std::memcpy(&x, bytes + 16 * part, sizeof x);
    const auto lf = static_cast<std::uint64_t>(__builtin_ia32_pmovmskb128((Flags16)(x == 0x0A)) & 0xFFFF);
    const auto sp = static_cast<std::uint64_t>(__builtin_ia32_pmovmskb128((Flags16)((x ^ 2) < 33)) & 0xFFFF);
    marks.ends |= lf << (16 * part);
    marks.special |= sp << (16 * part);
  }
  return marks;
}

[[gnu::target("avx2")]] inline WordMarks MarkWordAvx2(const char* bytes) {
  WordMarks marks;
  for (int part = 0; part < 2; ++part) {
    Bytes32 x;
    std::memcpy(&x, bytes + 32 * part, sizeof x);
    const auto lf = static_cast<std::uint64_t>(static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256((Flags32)(x == 0x0A))));
    const auto sp =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(__builtin_ia32_pmovmskb256((Flags32)((x ^ 2) < 33))));
    marks.ends |= lf << (32 * part);
    marks.special |= sp << (32 * part);
  }
  return marks;
}
#endif

[[gnu::always_inline]] inline WordMarks MarkWordBytewise(const char* bytes) {
  WordMarks marks;
  for (std::size_t i = 0; i < 64; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    marks.ends |= std::uint64_t{b == 0x0A} << i;
    marks.special |= std::uint64_t{Special(b)} << i;
  }
  return marks;
}

// Word by word, each word's odd bytes once the next word's LFs are known,
// for the bits at its edges. The LFs past the end are cleared first: one in
// the bytes that follow would otherwise hide an odd byte just before the end.
template <WordMarks (*Mark)(const char*)>
[[gnu::always_inline]] inline void MarkWindow(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
  const std::size_t words = (size + 63) / 64;
  std::uint64_t before = 0;  // the LFs of the word before the one finished
  WordMarks last;            // the word to finish
  for (std::size_t w = 0; w <= words; ++w) {
    WordMarks next{0, kAll};  // past the end: no LF, every byte odd
    if (w < words) {
      next = Mark(bytes + 64 * w);
      if (w + 1 == words && size % 64 != 0) next.ends &= ~(kAll << (size % 64));
    }
    lineEnds[w] = next.ends;
    if (w > 0) {
      const std::uint64_t here = last.ends;
      // A LF, the two bytes before it, the byte after it.
      const std::uint64_t near = here | (here >> 1 | next.ends << 63) | (here >> 2 | next.ends << 62) |
                                 (here << 1 | before >> 63);
      odd[w - 1] = last.special & ~near;
    }
    before = last.ends;
    last = next;
  }
  if (size % 64 != 0) odd[words - 1] |= kAll << (size % 64);
  odd[words] = kAll;
}

void MarkBytewise(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
  MarkWindow<MarkWordBytewise>(bytes, size, lineEnds, odd);
}

#ifdef KORVAN_X86_MARKING
// As MarkAvx2 below, built for its instructions as a whole.
[[gnu::target("sse2"), gnu::flatten]] void MarkSse2(const char* bytes, std::size_t size, std::uint64_t* lineEnds,
                                                   std::uint64_t* odd) {
  MarkWindow<MarkWordSse2>(bytes, size, lineEnds, odd);
}

// Built for AVX2 as a whole, everything it calls inlined in it, the word's
// marking too, which a caller built for any processor could not inline.
[[gnu::target("avx2"), gnu::flatten]] void MarkAvx2(const char* bytes, std::size_t size, std::uint64_t* lineEnds,
                                                   std::uint64_t* odd) {
  MarkWindow<MarkWordAvx2>(bytes, size, lineEnds, odd);
}
#endif

}  // namespace

bool MarkingAvailable(Marking marking) {
  switch (marking) {
    case Marking::kBytewise: return true;
#ifdef KORVAN_X86_MARKING
    case Marking::kSse2: return __builtin_cpu_supports("sse2");
    case Marking::kAvx2: return __builtin_cpu_supports("avx2");
#else
    case Marking::kSse2:
    case Marking::kAvx2: return false;
#endif
  }
  return false;
}

void MarkLinesBy(Marking marking, const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
#ifdef KORVAN_X86_MARKING
  if (marking == Marking::kAvx2) return MarkAvx2(bytes, size, lineEnds, odd);
  if (marking == Marking::kSse2) return MarkSse2(bytes, size, lineEnds, odd);
#else
  (void)marking;  // only the bytewise way is built here
#endif
  MarkBytewise(bytes, size, lineEnds, odd);
}

void MarkLines(const char* bytes, std::size_t size, std::uint64_t* lineEnds, std::uint64_t* odd) {
  static const Marking fastest = MarkingAvailable(Marking::kAvx2)   ? Marking::kAvx2
                                 : MarkingAvailable(Marking::kSse2) ? Marking::kSse2
                                                                    : Marking::kBytewise;
  MarkLinesBy(fastest, bytes, size, lineEnds, odd);
}

std::size_t FirstOddByte(const std::uint64_t* odd, std::size_t from) {
  std::size_t w = from / 64;
  std::uint64_t bits = odd[w] & (kAll << (from % 64));
  while (bits == 0) bits = odd[++w];
  return 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
}

}  // namespace korvan
