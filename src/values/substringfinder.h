#pragma once

#include <string>
#include <string_view>

// Finds one needle in many byte texts. On x86-64 it compares the needle's first and last bytes
// at sixteen positions at once (thirty-two where the processor has AVX2) and checks the rest only
// where both agree, which reads a text about as fast as memory delivers it; elsewhere it searches
// byte by byte.
class SubstringFinder final
{
public:
    explicit SubstringFinder(std::string_view needle) : m_needle(needle) {}

    // An empty needle occurs in every text.
    bool occursIn(std::string_view text) const;

private:
    std::string m_needle;
};
