/*
 * Turns HTML into plain searchable text in one forward pass. HtmlReader keeps a cursor m_at into
 * the source and builds its output in m_text. read hands each position to markup for tags, to
 * reference for character references, or to character for anything else, and each of these moves
 * the cursor on. Whitespace runs outside preformatted elements collapse into one space, written
 * only before the next visible character. Block elements, br and table cells add newlines and
 * tabs, hidden elements are skipped whole, and trailing whitespace is trimmed at the end.
 */
#include "platform/text/htmlplaintext.h"

#include "platform/text/htmlentities.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

// Longer names are no elements or references of HTML; cutting them keeps lookups cheap.
constexpr qsizetype MaxNameLength = 32;
// Digits beyond eight are still consumed but no longer added in, so a long number cannot overflow
// and ends up as U+FFFD.
constexpr int MaxReferenceDigits = 8;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlphanumeric(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// The value of c as a decimal digit or, when hex, a hexadecimal one; -1 when it is neither.
int digitValue(QChar c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

bool isOneOf(QStringView name, const QList<QLatin1StringView> &names)
{
    return names.contains(name);
}

// Elements that start and end a line of their own.
bool isBlock(QStringView name)
{
    static const QList<QLatin1StringView> blocks = {
        "address"_L1,    "article"_L1, "aside"_L1,  "blockquote"_L1, "caption"_L1, "center"_L1,
        "dd"_L1,         "details"_L1, "div"_L1,    "dl"_L1,         "dt"_L1,      "fieldset"_L1,
        "figcaption"_L1, "figure"_L1,  "footer"_L1, "form"_L1,       "h1"_L1,      "h2"_L1,
        "h3"_L1,         "h4"_L1,      "h5"_L1,     "h6"_L1,         "header"_L1,  "hr"_L1,
        "li"_L1,         "main"_L1,    "nav"_L1,    "ol"_L1,         "p"_L1,       "pre"_L1,
        "section"_L1,    "summary"_L1, "table"_L1,  "tr"_L1,         "ul"_L1};
    return isOneOf(name, blocks);
}

// Elements whose contents a browser does not show as text.
bool isHidden(QStringView name)
{
    // Not <head>: its end tag may be left out, and then the whole page would vanish.
    static const QList<QLatin1StringView> hidden = {"noframes"_L1, "script"_L1, "style"_L1, "template"_L1,
                                                    "title"_L1};
    return isOneOf(name, hidden);
}

// Elements whose whitespace is shown as it stands.
bool isPreformatted(QStringView name)
{
    return name == "pre"_L1 || name == "textarea"_L1 || name == "listing"_L1;
}

class HtmlReader final
{
public:
    explicit HtmlReader(QStringView html) : m_html(html) {}

    QString read()
    {
        while (m_at < m_html.size()) {
            const QChar c = m_html[m_at];
            if (c == u'<') {
                markup();
            } else if (c == u'&') {
                reference();
            } else {
                character(c);
                ++m_at;
            }
        }
        // Trailing whitespace is cut, including a newline left by a block end tag at the very end.
        while (!m_text.isEmpty() && isSpace(m_text.back()))
            m_text.chop(1);
        return m_text;
    }

private:
    void character(QChar c)
    {
        // Outside preformatted elements whitespace only marks a space as pending. The space is
        // written before the next visible character unless the text is empty or ends in a newline
        // or tab, so any run of spaces and newlines between two words gives one space.
        if (m_preformatted == 0 && isSpace(c)) {
            m_spacePending = true;
            return;
        }
        if (m_spacePending && !m_text.isEmpty() && m_text.back() != u'\n' && m_text.back() != u'\t')
            m_text.append(u' ');
        // A no-break space is not in isSpace, so it never collapses: "a&nbsp;&nbsp;b" gives two
        // spaces between a and b.
        m_spacePending = false;
        // A no-break space is a space to anyone searching.
        m_text.append(c == QChar::Nbsp ? QChar(u' ') : c);
    }

    // Starts a new line unless the text is empty or already ends in one, so nested blocks give a
    // single newline; a pending space is dropped.
    void lineBreak()
    {
        if (!m_text.isEmpty() && m_text.back() != u'\n')
            m_text.append(u'\n');
        m_spacePending = false;
    }

    void reference()
    {
        ++m_at; // '&'
        if (m_at < m_html.size() && m_html[m_at] == u'#') {
            numericReference();
            return;
        }
        // The name is the run of ASCII letters and digits after '&', at most 32 characters long.
        const qsizetype start = m_at;
        qsizetype end = start;
        while (end < m_html.size() && end - start < MaxNameLength && isAsciiAlphanumeric(m_html[end]))
            ++end;
        const std::optional<char16_t> entity = htmlEntity(m_html.sliced(start, end - start));
        // For an unknown name only the '&' is written; the cursor stays right after it, so the
        // name is then read as ordinary text.
        if (!entity) {
            character(u'&');
            return;
        }
        // The closing ';' is optional: "&amp" followed by a space is decoded as well.
        m_at = end < m_html.size() && m_html[end] == u';' ? end + 1 : end;
        character(QChar(*entity));
    }

    void numericReference()
    {
        ++m_at; // '#'
        const qsizetype afterHash = m_at;
        const bool hex = m_at < m_html.size() && (m_html[m_at] == u'x' || m_html[m_at] == u'X');
        if (hex)
            ++m_at;
        char32_t value = 0;
        int digits = 0;
        // For "&#x41;" the digits 4 and 1 are read in base 16, giving 65, which is 'A'.
        for (int digit; m_at < m_html.size() && (digit = digitValue(m_html[m_at], hex)) >= 0; ++m_at) {
            if (digits < MaxReferenceDigits)
                value = value * (hex ? 16 : 10) + char32_t(digit);
            ++digits;
        }
        if (digits == 0) {
            // Not a reference after all: "&#" and whatever follows are text.
            m_at = afterHash;
            character(u'&');
            character(u'#');
            return;
        }
        if (m_at < m_html.size() && m_html[m_at] == u';')
            ++m_at;
        // As browsers do: nothing, surrogates and values beyond Unicode become U+FFFD.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
            digits > MaxReferenceDigits)
            value = QChar::ReplacementCharacter;
        // A value above U+FFFF becomes a surrogate pair, and each unit goes through character:
        // "&#x1F600;" writes two UTF-16 units.
        for (const QChar unit : QChar::fromUcs4(value))
            character(unit);
    }

    void markup()
    {
        const QStringView rest = m_html.sliced(m_at);
        // A comment runs to the next "-->"; without one, the rest of the document is dropped.
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = m_html.indexOf(u"-->", m_at + 4);
            m_at = end < 0 ? m_html.size() : end + 3;
            return;
        }
        // Declarations such as a doctype, and processing instructions, end at the next '>' with no
        // regard to quotes.
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype end = m_html.indexOf(u'>', m_at);
            m_at = end < 0 ? m_html.size() : end + 1;
            return;
        }
        const bool closing = rest.startsWith(u"</");
        const qsizetype nameStart = m_at + (closing ? 2 : 1);
        // A '<' not followed by a letter, as in "a < b", is kept as text.
        if (nameStart >= m_html.size() || !isAsciiLetter(m_html[nameStart])) {
            character(u'<');
            ++m_at;
            return;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < m_html.size() && !isSpace(m_html[nameEnd]) && m_html[nameEnd] != u'/' &&
               m_html[nameEnd] != u'>')
            ++nameEnd;
        // The name is lower-cased and cut to 32 characters, so the lookups below ignore case.
        const QString name =
            m_html.sliced(nameStart, std::min(nameEnd - nameStart, MaxNameLength)).toString().toLower();
        m_at = tagEnd(nameEnd);
        if (closing)
            endTag(name);
        else
            startTag(name);
    }

    // The position after the '>' that ends a tag. A '>' inside a quoted attribute value does
    // not; a quote only opens a value right after '='.
    [[nodiscard]] qsizetype tagEnd(qsizetype at) const
    {
        QChar quote;
        QChar previous;
        for (; at < m_html.size(); ++at) {
            const QChar c = m_html[at];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            // Spaces do not update previous, so in a = ">" the quote still opens a value and its
            // '>' does not end the tag.
            if ((c == u'"' || c == u'\'') && previous == u'=')
                quote = c;
            else if (c == u'>')
                return at + 1;
            if (!isSpace(c))
                previous = c;
        }
        // With no closing '>', the rest of the document is taken as the tag.
        return at;
    }

    void startTag(const QString &name)
    {
        if (isHidden(name)) {
            skipContents(name);
            return;
        }
        // Each br adds a newline of its own, so two in a row leave an empty line, unlike block
        // tags.
        if (name == "br"_L1) {
            m_text.append(u'\n');
            m_spacePending = false;
        } else if (name == "td"_L1 || name == "th"_L1) {
            // A cell adds a tab only when its line already has text, so a row's first cell starts
            // without one.
            if (!m_text.isEmpty() && m_text.back() != u'\n') {
                m_text.append(u'\t');
                m_spacePending = false;
            }
        } else if (isBlock(name)) {
            lineBreak();
        }
        // Checked after the block case, so pre both starts a new line and keeps its whitespace;
        // the counter lets such elements nest.
        if (isPreformatted(name))
            ++m_preformatted;
    }

    void endTag(const QString &name)
    {
        if (isBlock(name))
            lineBreak();
        // The guard keeps a stray end tag from driving the count below zero.
        if (isPreformatted(name) && m_preformatted > 0)
            --m_preformatted;
    }

    // Passes over everything up to the element's end tag, which is then read as usual.
    void skipContents(const QString &name)
    {
        const QString endTag = u"</"_s + name;
        // The search ignores case, and a match counts only when followed by whitespace, '>', '/'
        // or the end of the text, so "</scripts" does not end a script.
        for (qsizetype at = m_html.indexOf(endTag, m_at, Qt::CaseInsensitive); at >= 0;
             at = m_html.indexOf(endTag, at + 1, Qt::CaseInsensitive)) {
            const qsizetype after = at + endTag.size();
            if (after >= m_html.size() || isSpace(m_html[after]) || m_html[after] == u'>' ||
                m_html[after] == u'/') {
                // The cursor stops at the end tag itself, which markup then reads as an ordinary
                // end tag.
                m_at = at;
                return;
            }
        }
        // Without a matching end tag, everything after the start tag is skipped.
        m_at = m_html.size();
    }

    QStringView m_html;
    // Index in m_html of the next character to read; each step of read moves it forward.
    qsizetype m_at = 0;
    QString m_text;
    // Set only by whitespace outside preformatted elements; cleared when a character, line break
    // or tab is written.
    bool m_spacePending = false;
    // Depth of open preformatted elements; whitespace is kept as it stands while this is above
    // zero.
    int m_preformatted = 0;
};

} // namespace

QString htmlPlainText(QStringView html)
{
    return HtmlReader(html).read();
}

} // namespace vellora::text
