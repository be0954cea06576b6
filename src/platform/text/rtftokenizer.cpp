/*
 * Splits RTF bytes into tokens on demand, moving m_at forward through the view. Braces become
 * group tokens. A backslash starts a control word, a control symbol or a \'hh byte. Line breaks
 * outside control sequences are dropped. Any other run up to the next brace, backslash or line
 * break is one Text token. skipBinary lets the reader jump over \bin data; at the end of input
 * next returns a default-constructed token.
 */
#include "platform/text/rtftokenizer.h"

#include <algorithm>
#include <limits>

namespace vellora::text {

namespace {

// Longer control words and parameters are not RTF; cutting them keeps the tokens small.
constexpr qsizetype MaxWordLength = 32;
constexpr int MaxParameterDigits = 10;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfTokenizer::next()
{
    for (;;) {
        if (m_at >= m_bytes.size())
            return {};
        const char c = m_bytes[m_at];
        if (c == '{' || c == '}') {
            ++m_at;
            RtfToken token;
            token.kind = c == '{' ? RtfToken::Kind::GroupStart : RtfToken::Kind::GroupEnd;
            return token;
        }
        if (c == '\\')
            return controlToken();
        // Bare CR and LF are not text in RTF.
        if (c == '\r' || c == '\n') {
            ++m_at;
            continue;
        }
        const qsizetype start = m_at;
        while (m_at < m_bytes.size()) {
            const char d = m_bytes[m_at];
            if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
                break;
            ++m_at;
        }
        RtfToken token;
        token.kind = RtfToken::Kind::Text;
        token.text = m_bytes.sliced(start, m_at - start);
        return token;
    }
}

RtfToken RtfTokenizer::controlToken()
{
    ++m_at; // the backslash
    RtfToken token;
    if (m_at >= m_bytes.size())
        return token;
    const char first = m_bytes[m_at];
    if (!isLetter(first)) {
        ++m_at;
        // \' needs two more bytes, both hex, or it becomes the control symbol '\''. For example,
        // \'e9 gives 14 * 16 + 9 = 233.
        if (first == '\'' && m_at + 1 < m_bytes.size()) {
            const int high = hexValue(m_bytes[m_at]);
            const int low = hexValue(m_bytes[m_at + 1]);
            if (high >= 0 && low >= 0) {
                m_at += 2;
                token.kind = RtfToken::Kind::HexByte;
                token.byte = quint8(high * 16 + low);
                return token;
            }
        }
        token.kind = RtfToken::Kind::ControlSymbol;
        token.symbol = first;
        return token;
    }

    const qsizetype start = m_at;
    while (m_at < m_bytes.size() && isLetter(m_bytes[m_at]))
        ++m_at;
    token.kind = RtfToken::Kind::ControlWord;
    // A longer word is cut, but all its letters are still consumed.
    token.word = m_bytes.sliced(start, std::min(m_at - start, MaxWordLength));

    // A '-' belongs to the parameter only when a digit follows; otherwise it is left for the next
    // token.
    const bool negative = m_at < m_bytes.size() && m_bytes[m_at] == '-' && m_at + 1 < m_bytes.size() &&
                          isDigit(m_bytes[m_at + 1]);
    if (negative)
        ++m_at;
    qint64 value = 0;
    int digits = 0;
    while (m_at < m_bytes.size() && isDigit(m_bytes[m_at])) {
        if (digits < MaxParameterDigits)
            value = value * 10 + (m_bytes[m_at] - '0');
        ++digits;
        ++m_at;
    }
    if (digits > 0) {
        token.hasParameter = true;
        value = negative ? -value : value;
        token.parameter = qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::max()));
    }
    // One space ends a control word and belongs to it.
    if (m_at < m_bytes.size() && m_bytes[m_at] == ' ')
        ++m_at;
    return token;
}

void RtfTokenizer::skipBinary(qint64 count)
{
    // Clamped to the remaining bytes, so m_at never passes the end, and a negative count moves
    // nothing.
    m_at += qsizetype(std::clamp<qint64>(count, 0, m_bytes.size() - m_at));
}

} // namespace vellora::text
