#include "platform/text/rtftext.h"

#include "platform/text/charsetdecoding.h"
#include "platform/text/rtftokenizer.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

// Deeper groups share the state of the group at this depth; memory stays bounded whatever the
// nesting of the file.
constexpr size_t MaxGroupDepth = 1024;
// Stands for "the document's code page" until \ansicpg has been read.
constexpr int DocumentCodePage = -1;

// Copied onto m_stack at each '{' and restored at the matching '}', so a setting made inside a
// group ends with it.
struct GroupState
{
    // Nothing inside is output; child groups inherit it through the copy.
    bool skipped = false;
    // Inside \fonttbl, where \f, \fcharset and \cpg define fonts instead of selecting one.
    bool fontTable = false;
    // -1 until \f is seen, and again after \plain; codePage then falls back to \deff.
    int font = -1;
    int unicodeSkip = 1;
};

// Font character sets (\fcharsetN) as the Windows code pages their text is written in.
int charsetCodePage(int charset)
{
    // Any unlisted charset gives DocumentCodePage, so such a font's text takes the document's code
    // page.
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return DocumentCodePage;
    }
}

// Groups whose contents are no document text.
bool isSkippedDestination(QByteArrayView word)
{
    static const QList<QByteArrayView> destinations = {"annotation",
                                                       "atnauthor",
                                                       "atnid",
                                                       "author",
                                                       "bkmkend",
                                                       "bkmkstart",
                                                       "colortbl",
                                                       "comment",
                                                       "datafield",
                                                       "datastore",
                                                       "docvar",
                                                       "falt",
                                                       "fldinst",
                                                       "filetbl",
                                                       "footer",
                                                       "footerf",
                                                       "footerl",
                                                       "footerr",
                                                       "footnote",
                                                       "ftncn",
                                                       "ftnsep",
                                                       "ftnsepc",
                                                       "generator",
                                                       "header",
                                                       "headerf",
                                                       "headerl",
                                                       "headerr",
                                                       "info",
                                                       "keywords",
                                                       "latentstyles",
                                                       "listoverridetable",
                                                       "listtable",
                                                       "nonshppict",
                                                       "object",
                                                       "objdata",
                                                       "operator",
                                                       "pgdsctbl",
                                                       "pict",
                                                       "pn",
                                                       "revtbl",
                                                       "rsidtbl",
                                                       "shpinst",
                                                       "stylesheet",
                                                       "subject",
                                                       "tc",
                                                       "template",
                                                       "themedata",
                                                       "title",
                                                       "txe",
                                                       "xe",
                                                       "xmlnstbl",
                                                       "colorschememapping",
                                                       "mmathPr",
                                                       "userprops"};
    // Compared byte for byte, so case matters ("mmathPr").
    return destinations.contains(word);
}

// Control words that stand for one character.
std::optional<char16_t> characterWord(QByteArrayView word)
{
    // Paragraph, line, section, page and row ends all become '\n'; cells become tabs.
    static const QHash<QByteArrayView, char16_t> characters = {
        {"par", u'\n'},         {"line", u'\n'},          {"sect", u'\n'},          {"page", u'\n'},
        {"row", u'\n'},         {"tab", u'\t'},           {"cell", u'\t'},          {"nestcell", u'\t'},
        {"emdash", u'\u2014'},  {"endash", u'\u2013'},    {"bullet", u'\u2022'},    {"lquote", u'\u2018'},
        {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'},
        {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},       {"zwnj", u'\u200C'},
        {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'}};
    const auto it = characters.constFind(word);
    if (it == characters.constEnd())
        return std::nullopt;
    return *it;
}

class RtfReader final
{
public:
    explicit RtfReader(QByteArrayView bytes) : m_tokens(bytes) {}

    // The End token flushes pending bytes so that trailing text is not lost.
    QString read()
    {
        for (;;) {
            const RtfToken token = m_tokens.next();
            switch (token.kind) {
            case RtfToken::Kind::End:
                flush();
                return m_text;
            case RtfToken::Kind::GroupStart:
                openGroup();
                break;
            case RtfToken::Kind::GroupEnd:
                closeGroup();
                break;
            case RtfToken::Kind::ControlWord:
                controlWord(token);
                break;
            case RtfToken::Kind::ControlSymbol:
                controlSymbol(token.symbol);
                break;
            case RtfToken::Kind::HexByte:
                // In a skipped group the byte is dropped and the fallback count is left alone;
                // otherwise it uses up one fallback character or joins the pending bytes.
                if (!m_state.skipped && !skipOne())
                    appendBytes(QByteArrayView(&token.byte, 1));
                break;
            case RtfToken::Kind::Text:
                if (!m_state.skipped)
                    appendText(token.text);
                break;
            }
        }
    }

private:
    void openGroup()
    {
        m_unicodeSkipLeft = 0;
        // Past the cap nothing is pushed and m_excessDepth counts the brace. Deeper groups then
        // change the state of the group at the cap directly, and their settings are undone only
        // when that group closes.
        if (m_stack.size() >= MaxGroupDepth) {
            ++m_excessDepth;
            return;
        }
        m_stack.push_back(m_state);
    }

    void closeGroup()
    {
        m_unicodeSkipLeft = 0;
        // Closing braces first pay off the uncounted opens, matching openGroup.
        if (m_excessDepth > 0) {
            --m_excessDepth;
            return;
        }
        // A closing brace too many is ignored.
        if (m_stack.empty())
            return;
        m_state = m_stack.back();
        m_stack.pop_back();
    }

    void controlWord(const RtfToken &token)
    {
        // Already cut to 32 bytes by the tokenizer.
        const QByteArrayView word = token.word;
        const int parameter = token.parameter;
        // \bin's operand must be passed over even where nothing is read.
        if (word == "bin") {
            // With no parameter the count is 0. The skipped data then uses up one fallback
            // character, even in a skipped group.
            m_tokens.skipBinary(token.hasParameter ? parameter : 0);
            skipOne();
            return;
        }
        // Font-table words bypass the fallback count. A later \cpg replaces a \fcharset for the
        // same font, because insert overwrites.
        if (m_state.fontTable) {
            if (word == "f")
                m_definedFont = parameter;
            else if (word == "fcharset")
                m_fontCodePages.insert(m_definedFont, charsetCodePage(parameter));
            else if (word == "cpg")
                m_fontCodePages.insert(m_definedFont, parameter);
            return;
        }
        // Inside the fallback of a \u escape, a control word counts as one character.
        if (m_state.skipped || skipOne())
            return;
        if (word == "fonttbl") {
            // Marks the font table skipped as well, so font names are never output.
            m_state.skipped = true;
            m_state.fontTable = true;
        } else if (isSkippedDestination(word)) {
            m_state.skipped = true;
        } else if (word == "ansicpg") {
            // \ansicpg, \mac, \pc and \pca set the page used by fonts that have no code page of
            // their own.
            m_documentCodePage = parameter;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else if (word == "deff") {
            // The font for text with no \f in force, or after \plain.
            m_defaultFont = parameter;
        } else if (word == "f") {
            m_state.font = parameter;
        } else if (word == "plain") {
            m_state.font = -1;
        } else if (word == "uc") {
            m_state.unicodeSkip = std::max(parameter, 0);
        } else if (word == "u") {
            // Parameters are signed 16-bit numbers; surrogate pairs come as two escapes.
            appendCharacter(char16_t(parameter < 0 ? parameter + 65536 : parameter));
            // Set after appending, so it is the characters that follow which are dropped.
            m_unicodeSkipLeft = m_state.unicodeSkip;
        } else if (const std::optional<char16_t> character = characterWord(word)) {
            appendCharacter(*character);
        }
    }

    void controlSymbol(char symbol)
    {
        // Checked before the skip and fallback tests: \* always skips the group and never counts
        // as a fallback character.
        if (symbol == '*') {
            m_state.skipped = true;
            return;
        }
        if (m_state.skipped || skipOne())
            return;
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            // An escaped brace or backslash joins the pending bytes and is decoded along with
            // them.
            appendBytes(QByteArrayView(&symbol, 1));
            break;
        case '~':
            appendCharacter(u'\u00A0');
            break;
        case '_':
            appendCharacter(u'\u2011');
            break;
        case '\n':
        case '\r':
            // A backslash before a line break is a paragraph end.
            appendCharacter(u'\n');
            break;
        default:
            break;
        }
    }

    // After \uN the next N characters are the fallback for readers without Unicode.
    bool skipOne()
    {
        if (m_unicodeSkipLeft == 0)
            return false;
        --m_unicodeSkipLeft;
        return true;
    }

    void appendText(QByteArrayView text)
    {
        const qsizetype skipped = std::min<qsizetype>(m_unicodeSkipLeft, text.size());
        m_unicodeSkipLeft -= int(skipped);
        appendBytes(text.sliced(skipped));
    }

    [[nodiscard]] int codePage() const
    {
        // The current font's page, else the default font's, else the document's. A font with
        // \fcharset204 maps to 1251; a font with no entry gets m_documentCodePage.
        const int codePage =
            m_fontCodePages.value(m_state.font >= 0 ? m_state.font : m_defaultFont, DocumentCodePage);
        return codePage == DocumentCodePage ? m_documentCodePage : codePage;
    }

    // Bytes wait until the code page changes or a character of another kind follows, so that
    // the two bytes of a double-byte character decode together.
    void appendBytes(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        const int current = codePage();
        // A change of code page decodes the earlier bytes in their own page first.
        if (current != m_pendingCodePage)
            flush();
        m_pendingCodePage = current;
        m_pending.append(bytes);
    }

    void appendCharacter(char16_t character)
    {
        // Pending bytes go out first so that the output keeps document order.
        flush();
        m_text.append(QChar(character));
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        // Bytes that do not decode become U+FFFD; a code page the decoder cannot handle adds
        // nothing.
        m_text.append(decodeCharset(m_pending, codePageCharset(m_pendingCodePage), InvalidBytes::Replace)
                          .value_or(QString()));
        m_pending.clear();
    }

    RtfTokenizer m_tokens;
    GroupState m_state;
    // Saved states of the enclosing groups, at most MaxGroupDepth of them.
    std::vector<GroupState> m_stack;
    qint64 m_excessDepth = 0;
    int m_unicodeSkipLeft = 0;
    // Used until \ansicpg, \mac, \pc or \pca says otherwise.
    int m_documentCodePage = 1252;
    int m_defaultFont = -1;
    // The font whose \fcharset or \cpg is being read in the font table.
    int m_definedFont = -1;
    QHash<int, int> m_fontCodePages;
    QByteArray m_pending;
    // The code page m_pending will be decoded in.
    int m_pendingCodePage = 1252;
    QString m_text;
};

} // namespace

std::optional<QString> rtfText(QByteArrayView bytes)
{
    // The bytes must start exactly with "{\rtf"; leading whitespace or a byte-order mark fails.
    if (!bytes.startsWith("{\\rtf"))
        return std::nullopt;
    return RtfReader(bytes).read();
}

} // namespace vellora::text
