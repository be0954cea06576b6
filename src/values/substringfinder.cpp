#include "values/substringfinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)

// Where the needle, longer than one byte, starts at one of the candidate positions that `mask`
// marks from `at` on.
bool candidatesMatch(unsigned mask, const char *bytes, size_t at, std::string_view needle)
{
    while (mask != 0) {
        const unsigned offset = unsigned(__builtin_ctz(mask));
        if (std::memcmp(bytes + at + offset + 1, needle.data() + 1, needle.size() - 2) == 0)
            return true;
        mask &= mask - 1;
    }
    return false;
}

// Blocks of thirty-two candidate positions whose last byte still lies inside the text; `at`
// ends at the first position not looked at.
__attribute__((target("avx2"))) bool occursInWideBlocks(std::string_view needle, std::string_view text,
                                                        size_t &at)
{
    const size_t length = needle.size();
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    const char *const bytes = text.data();
    for (; at + length - 1 + 32 <= text.size(); at += 32) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + at));
        const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + at + length - 1));
        const auto mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, last))));
        if (candidatesMatch(mask, bytes, at, needle))
            return true;
    }
    return false;
}

// The same with sixteen positions at once, which every x86-64 processor can do.
bool occursInBlocks(std::string_view needle, std::string_view text, size_t &at)
{
    const size_t length = needle.size();
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    const char *const bytes = text.data();
    for (; at + length - 1 + 16 <= text.size(); at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at + length - 1));
        const auto mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        if (candidatesMatch(mask, bytes, at, needle))
            return true;
    }
    return false;
}

#endif

} // namespace

bool SubstringFinder::occursIn(std::string_view text) const
{
    const size_t length = m_needle.size();
    if (length <= 1)
        return length == 0 || std::memchr(text.data(), m_needle.front(), text.size()) != nullptr;
    if (text.size() < length)
        return false;
    size_t at = 0;
#if defined(__SSE2__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if ((wide && occursInWideBlocks(m_needle, text, at)) || occursInBlocks(m_needle, text, at))
        return true;
#endif
    return text.substr(at).find(m_needle) != std::string_view::npos;
}
