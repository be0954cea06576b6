#include "values/substringfinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool SubstringFinder::occursIn(std::string_view text) const
{
    const size_t length = m_needle.size();
    if (length <= 1)
        return length == 0 || std::memchr(text.data(), m_needle.front(), text.size()) != nullptr;
    if (text.size() < length)
        return false;
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(m_needle.front());
    const __m128i last = _mm_set1_epi8(m_needle.back());
    const char *const bytes = text.data();
    // Blocks of sixteen candidate positions whose last byte still lies inside the text.
    for (; at + length - 1 + 16 <= text.size(); at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (mask != 0) {
            const unsigned offset = unsigned(__builtin_ctz(mask));
            if (std::memcmp(bytes + at + offset + 1, m_needle.data() + 1, length - 2) == 0)
                return true;
            mask &= mask - 1;
        }
    }
#endif
    return text.substr(at).find(m_needle) != std::string_view::npos;
}
