/*
 * Parses an XML property list into a Value tree. XmlReader pulls tokens from a QXmlStreamReader:
 * read expects a plist root holding exactly one value, and readValue dispatches on each element's
 * name, either to the text parsers or recursively to readArray and readDictionary, which count
 * nesting depth. Only the first failure is kept, prefixed with its line number, and every later
 * step just passes nullopt upward. Documents that declare their own entities are refused. readXml
 * wraps the reader and adds a prefix to the error.
 */
#include "platform/plist/plistio.h"
#include "platform/plist/xmlplistformat.h"

#include <QXmlStreamReader>

#include <charconv>
#include <limits>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

// A sign, then an optional case-insensitive 0x prefix, then digits. Example: "-0x10" gives -16,
// and "+255" gives 255 as an unsigned value.
std::optional<Value> parseInteger(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    int base = 10;
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        text = text.sliced(2);
        base = 16;
    }
    // The digits alone: QStringView would also accept a second sign or spaces.
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+') || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (!negative)
        return Value::fromUnsigned(magnitude);
    // A magnitude of up to 2^63 is allowed, because 0 - 2^63 wraps to the smallest qint64,
    // -9223372036854775808.
    if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
        return std::nullopt;
    return Value::fromInteger(qint64(0 - magnitude));
}

std::optional<double> parseReal(QStringView text)
{
    // A leading plus is skipped, but "+-1" is refused. std::from_chars also accepts "inf" and
    // "nan", which formatReal in the writer can produce.
    const QByteArray latin1 = text.trimmed().toLatin1();
    const char *begin = latin1.constData();
    const char *end = begin + latin1.size();
    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+' && ++begin != end && *begin == '-')
        return std::nullopt;
    double real = 0;
    const auto [last, error] = std::from_chars(begin, end, real);
    // The whole text must be consumed, so "1.5x" is refused rather than read as 1.5.
    if (error != std::errc() || last != end)
        return std::nullopt;
    return real;
}

class XmlReader
{
public:
    // The view outlives the reader, so the bytes need no copy.
    explicit XmlReader(QByteArrayView bytes) : m_xml(QByteArray::fromRawData(bytes.data(), bytes.size())) {}

    std::optional<Value> read()
    {
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::StartElement ||
            m_xml.name() != u"plist"_s)
            return fail(u"the document is not a property list"_s);
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::StartElement)
            return fail(u"the property list holds no value"_s);
        std::optional<Value> value = readValue(0);
        if (!value)
            return std::nullopt;
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::EndElement)
            return fail(u"the property list holds more than one value"_s);
        // Anything after the root element must be comments or white space only.
        if (nextElement())
            return fail(u"content after the property list"_s);
        // A trailing comment or blank only ends nextElement without an error. A malformed tail
        // also makes it return false, but it records a message, and this check catches that case.
        if (!m_error.isEmpty())
            return std::nullopt;
        return value;
    }

    QString errorString() const { return m_error; }

private:
    // Keeps the first message only, because a failure deep in the tree is passed up through
    // several callers that may add their own messages.
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.isEmpty()) {
            m_error = u"line %1: %2"_s.arg(m_xml.lineNumber()).arg(message);
        }
        return std::nullopt;
    }

    // Advances to the next start or end element, skipping white space, comments, processing
    // instructions and the document type. False at the end of the document or on an error.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    fail(u"unexpected text \"%1\""_s.arg(m_xml.text().left(40)));
                    return false;
                }
                break;
            case QXmlStreamReader::DTD:
                // Only the predefined entities are expanded: a document that declares its own
                // could make a few bytes expand into gigabytes.
                if (!m_xml.entityDeclarations().isEmpty()) {
                    fail(u"entity declarations are not allowed"_s);
                    return false;
                }
                break;
            case QXmlStreamReader::EntityReference:
                fail(u"reference to the undeclared entity \"%1\""_s.arg(m_xml.name()));
                return false;
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
                return false;
            default:
                break;
            }
        }
        return false;
    }

    // The text of the current element, which must not contain elements.
    std::optional<QString> readText()
    {
        // Characters can arrive in several tokens, for example around an entity, so they are
        // appended until the element's end tag.
        QString text;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_xml.text();
                break;
            case QXmlStreamReader::EndElement:
                return text;
            case QXmlStreamReader::StartElement:
                return fail(u"unexpected element <%1> inside text"_s.arg(m_xml.name()));
            case QXmlStreamReader::EntityReference:
                return fail(u"reference to the undeclared entity \"%1\""_s.arg(m_xml.name()));
            case QXmlStreamReader::Invalid:
                return fail(m_xml.errorString());
            default:
                break;
            }
        }
        return fail(u"unexpected end of document"_s);
    }

    std::optional<Value> readValue(int depth)
    {
        // The name is a view into the reader's current token, so it is copied into element before
        // readText moves the reader on.
        const QStringView name = m_xml.name();
        if (name == u"array"_s || name == u"dict"_s) {
            // The root container is at depth 0, so at most MaxNestingDepth containers can be
            // nested. Refusing here also bounds the recursion.
            if (depth >= MaxNestingDepth)
                return fail(u"nesting deeper than %1 levels"_s.arg(MaxNestingDepth));
            return name == u"array"_s ? readArray(depth) : readDictionary(depth);
        }
        if (name == u"true"_s || name == u"false"_s) {
            const bool boolean = name == u"true"_s;
            const std::optional<QString> text = readText();
            if (!text)
                return std::nullopt;
            // Whitespace inside <true> or <false> is tolerated; any other text is refused.
            if (!text->trimmed().isEmpty())
                return fail(u"a boolean element must be empty"_s);
            return Value::fromBool(boolean);
        }
        const QString element = name.toString();
        std::optional<QString> text = readText();
        if (!text)
            return std::nullopt;
        if (element == u"string"_s)
            return Value::fromString(std::move(*text));
        if (element == u"integer"_s) {
            std::optional<Value> integer = parseInteger(*text);
            return integer ? integer : fail(u"invalid integer \"%1\""_s.arg(text->left(40)));
        }
        if (element == u"real"_s) {
            const std::optional<double> real = parseReal(*text);
            return real ? std::optional(Value::fromReal(*real))
                        : fail(u"invalid real \"%1\""_s.arg(text->left(40)));
        }
        if (element == u"date"_s) {
            const std::optional<double> date = xmlplist::parseDate(*text);
            return date ? std::optional(Value::fromDate(*date))
                        : fail(u"invalid date \"%1\""_s.arg(text->left(40)));
        }
        if (element == u"data"_s) {
            QByteArray base64 = text->toLatin1();
            // Base64 in plists is usually wrapped over several lines, so whitespace is removed
            // before strict decoding.
            base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(u"invalid base64 data"_s);
            return Value::fromData(std::move(*decoded));
        }
        return fail(u"unknown element <%1>"_s.arg(element));
    }

    std::optional<Value> readArray(int depth)
    {
        Array array;
        while (nextElement()) {
            if (m_xml.tokenType() == QXmlStreamReader::EndElement)
                return Value::fromArray(std::move(array));
            std::optional<Value> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return fail(u"unterminated array"_s);
    }

    std::optional<Value> readDictionary(int depth)
    {
        Dictionary dictionary;
        while (nextElement()) {
            if (m_xml.tokenType() == QXmlStreamReader::EndElement)
                return dictionaryOrUid(std::move(dictionary));
            if (m_xml.name() != u"key"_s)
                return fail(u"expected <key> in a dictionary, found <%1>"_s.arg(m_xml.name()));
            std::optional<QString> key = readText();
            if (!key)
                return std::nullopt;
            if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::StartElement)
                return fail(u"the key \"%1\" has no value"_s.arg(key->left(40)));
            std::optional<Value> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.insert(std::move(*key), std::move(*value));
        }
        return fail(u"unterminated dictionary"_s);
    }

    // XML has no UID element; writers store a UID as a dictionary with the single key CF$UID.
    static Value dictionaryOrUid(Dictionary dictionary)
    {
        if (dictionary.size() == 1) {
            const Value *uid = dictionary.value(xmlplist::UidKey);
            // Only a non-negative integer no greater than MaxUid counts as a UID. Any other
            // one-entry dictionary, including CF$UID holding a string, stays an ordinary
            // dictionary.
            if (uid && uid->type() == Type::Integer && !uid->isUnsignedAboveInt64() &&
                uid->toInteger() >= 0 && quint64(uid->toInteger()) <= MaxUid)
                return Value::fromUid(quint64(uid->toInteger()));
        }
        return Value::fromDictionary(std::move(dictionary));
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

// On failure, errorString receives the first recorded message with a format prefix, if a pointer
// was passed.
std::optional<Value> readXml(QByteArrayView bytes, QString *errorString)
{
    XmlReader reader(bytes);
    std::optional<Value> value = reader.read();
    if (!value && errorString)
        *errorString = u"XML property list: "_s + reader.errorString();
    return value;
}

} // namespace vellora::plist
