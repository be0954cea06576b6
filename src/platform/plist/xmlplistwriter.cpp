/*
 * Serialises a Value tree as an XML property list. XmlWriter first walks the tree with measure to
 * check nesting depth and the expanded element count, caching shared containers by identity. Only
 * then does it write the declaration, DOCTYPE, plist element and the value through writeValue.
 * Text that XML cannot carry, out-of-range dates and out-of-range UIDs fail during writing.
 * writeXml signals every failure with an empty byte array.
 */
#include "platform/plist/plistio.h"
#include "platform/plist/xmlplistformat.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>

namespace vellora::plist {

namespace {

using namespace Qt::StringLiterals;

// XML cannot share an element between parents, so a value whose containers are shared many
// times over expands when written. Beyond this many elements the writer refuses.
constexpr quint64 MaxElements = quint64(1) << 25;

// XML 1.0 cannot carry most control characters, unpaired surrogates or U+FFFE/U+FFFF at all,
// not even as character references.
bool isXmlText(QStringView text)
{
    // A valid surrogate pair is accepted and its low half is skipped. A lone surrogate of either
    // kind is refused.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

QString formatReal(double real)
{
    // Every NaN, whatever its sign or payload, is written as "nan".
    if (std::isnan(real))
        return u"nan"_s;
    // 32 bytes hold the longest shortest-form double, such as "-2.2250738585072014e-308". Infinity
    // comes out as "inf" or "-inf".
    char buffer[32];
    // Shortest text that reads back as exactly this double.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), real);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

class XmlWriter
{
public:
    // m_bytes is declared before m_xml, so it already exists when the writer is pointed at it. An
    // indent of -1 means one tab per level.
    XmlWriter() : m_xml(&m_bytes)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(-1);
    }

    QByteArray write(const Value &root)
    {
        // Depth and size are checked before anything is written, so a deep or exploding tree fails
        // without producing partial XML.
        Measure measured;
        if (!measure(root, 0, measured))
            return {};
        m_xml.writeStartDocument();
        m_xml.writeDTD(u"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"_s);
        m_xml.writeStartElement(u"plist"_s);
        m_xml.writeAttribute(u"version"_s, u"1.0"_s);
        if (!writeValue(root))
            return {};
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return m_bytes;
    }

    QString errorString() const { return m_error; }

private:
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    struct Measure
    {
        quint64 elements = 0;
        int height = 0; // containers nested in the value, itself included
    };

    // Checks the nesting depth and counts the elements the value expands to. Shared containers
    // are measured once; the depth check still holds for every place they appear in.
    bool measure(const Value &value, int depth, Measure &result)
    {
        const Array *array = value.arrayPtr();
        const Dictionary *dictionary = value.dictionaryPtr();
        if (!array && !dictionary) {
            result = {1, 0};
            return value.isValid() || fail(u"an invalid value cannot be written"_s);
        }
        // An array is identified by its data pointer and size, so copies sharing the same storage
        // get the same key. The size of -1 keeps dictionary keys apart from array keys.
        const std::pair<const void *, qsizetype> identity =
            array ? std::pair(static_cast<const void *>(array->constData()), array->size())
                  : std::pair(dictionary->identity(), qsizetype(-1));
        auto known = m_measured.constFind(identity);
        if (known == m_measured.constEnd()) {
            if (depth >= MaxNestingDepth)
                return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));
            // Height counts this container plus its deepest container child. Example: an array
            // holding a dictionary with one string key measures 1 + (1 + 1 + 1) = 4 elements and
            // height 2.
            Measure measured{1, 1};
            auto addChild = [&](const Value &child, quint64 keyElements) {
                Measure childMeasure;
                if (!measure(child, depth + 1, childMeasure))
                    return false;
                measured.elements += keyElements + childMeasure.elements;
                measured.height = std::max(measured.height, childMeasure.height + 1);
                return measured.elements <= MaxElements || fail(tooLarge());
            };
            if (array) {
                for (const Value &child : *array) {
                    if (!addChild(child, 0))
                        return false;
                }
            } else {
                for (const auto &[key, child] : *dictionary) {
                    if (!addChild(child, 1))
                        return false;
                }
            }
            known = m_measured.insert(identity, measured);
        }
        // This runs even on a cache hit, because the same shared container can appear at a
        // different depth elsewhere. It matches the reader's rule that a container must sit at a
        // depth below MaxNestingDepth.
        if (depth + known->height > MaxNestingDepth)
            return fail(u"containers nested deeper than %1 levels"_s.arg(MaxNestingDepth));
        result = *known;
        return true;
    }

    static QString tooLarge() { return u"the value expands to more than %1 XML elements"_s.arg(MaxElements); }

    bool writeText(const QString &element, const QString &text)
    {
        if (!isXmlText(text))
            return fail(u"the text \"%1\" holds characters that XML cannot represent"_s.arg(text.left(40)));
        m_xml.writeStartElement(element);
        // A reader turns a literal carriage return into a line feed, so it goes out as a
        // character reference; QXmlStreamWriter would write it literally.
        const QList<QStringView> lines = QStringView(text).split(u'\r');
        // Example: "a\rb" becomes a, then &#13;, then b. A text that starts with or ends in \r
        // yields empty pieces, which are skipped.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(u"#13"_s);
            if (!lines[i].isEmpty())
                m_xml.writeCharacters(lines[i].toString());
        }
        m_xml.writeEndElement();
        return true;
    }

    bool writeValue(const Value &value)
    {
        switch (value.type()) {
        case Type::String:
            return writeText(u"string"_s, *value.stringPtr());
        case Type::Integer:
            // Integers at or below the qint64 maximum are written signed, and larger ones
            // unsigned. The reader tells them apart by the absence of a minus sign.
            m_xml.writeTextElement(u"integer"_s, value.isUnsignedAboveInt64()
                                                     ? QString::number(value.toUnsigned())
                                                     : QString::number(value.toInteger()));
            return true;
        case Type::Real:
            m_xml.writeTextElement(u"real"_s, formatReal(value.toReal()));
            return true;
        case Type::Boolean:
            // The reader accepts an empty element, so nothing is written inside it.
            m_xml.writeEmptyElement(value.toBool() ? u"true"_s : u"false"_s);
            return true;
        case Type::Date: {
            const std::optional<QString> date = xmlplist::formatDate(value.toDate());
            if (!date)
                return fail(u"the date %1 lies outside the years 1 to 9999"_s.arg(value.toDate()));
            m_xml.writeTextElement(u"date"_s, *date);
            return true;
        }
        case Type::Data:
            // Base64 is written on one line. The reader strips whitespace in any case.
            m_xml.writeTextElement(u"data"_s, QString::fromLatin1(value.dataPtr()->toBase64()));
            return true;
        case Type::Uid:
            if (value.toUid() > MaxUid)
                return fail(u"UID %1 above 2^32-1"_s.arg(value.toUid()));
            // A UID goes out as a one-key dictionary, which the reader's dictionaryOrUid turns
            // back into a UID.
            m_xml.writeStartElement(u"dict"_s);
            m_xml.writeTextElement(u"key"_s, xmlplist::UidKey.toString());
            m_xml.writeTextElement(u"integer"_s, QString::number(value.toUid()));
            m_xml.writeEndElement();
            return true;
        case Type::Array:
            m_xml.writeStartElement(u"array"_s);
            for (const Value &child : *value.arrayPtr()) {
                if (!writeValue(child))
                    return false;
            }
            m_xml.writeEndElement();
            return true;
        case Type::Dictionary:
            m_xml.writeStartElement(u"dict"_s);
            for (const auto &[key, child] : *value.dictionaryPtr()) {
                if (!writeText(u"key"_s, key) || !writeValue(child))
                    return false;
            }
            m_xml.writeEndElement();
            return true;
        case Type::Invalid:
            break;
        }
        return fail(u"an invalid value cannot be written"_s);
    }

    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
    QHash<std::pair<const void *, qsizetype>, Measure> m_measured;
    QString m_error;
};

} // namespace

QByteArray writeXml(const Value &value, QString *errorString)
{
    XmlWriter writer;
    QByteArray bytes = writer.write(value);
    // Successful output always holds at least the XML declaration, so an empty result always means
    // a failure.
    if (bytes.isEmpty() && errorString)
        *errorString = u"XML property list: "_s + writer.errorString();
    return bytes;
}

} // namespace vellora::plist
