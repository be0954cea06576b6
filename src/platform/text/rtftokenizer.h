#pragma once

#include <QByteArrayView>

namespace vellora::text {

struct RtfToken
{
    enum class Kind {
        GroupStart,    // {
        GroupEnd,      // }
        ControlWord,   // \word or \word-123 (word and parameter)
        ControlSymbol, // \ and one other character (symbol)
        HexByte,       // \'hh (byte)
        Text,          // bytes of text, line ends removed (text)
        End,
    };
    Kind kind = Kind::End;
    QByteArrayView word;
    bool hasParameter = false;
    qint32 parameter = 0;
    char symbol = 0;
    quint8 byte = 0;
    QByteArrayView text;
};

// Splits RTF into tokens, one at a time, without any nesting of its own: the caller keeps the
// group stack, so deep nesting costs heap, not stack.
class RtfTokenizer final
{
public:
    explicit RtfTokenizer(QByteArrayView bytes) : m_bytes(bytes) {}

    [[nodiscard]] RtfToken next();
    // Passes over the operand of \binN, which may hold braces and backslashes.
    void skipBinary(qint64 count);

private:
    [[nodiscard]] RtfToken controlToken();

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace vellora::text
