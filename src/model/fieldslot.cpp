/*
 * Implements FieldSlot's packed storage. The constructor picks a Kind from the QVariant's metatype
 * and puts the payload into m_bytes, with setText() choosing among the text layouts. release()
 * frees what the slot owns: malloc blocks for Latin1 and Utf16, the boxed QVariant for Other.
 * value() rebuilds a QVariant of the original type. Moves copy all 16 bytes and mark the source
 * Absent, so each owned block passes to exactly one slot.
 */
#include "model/fieldslot.h"

#include "values/date.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

// The layout needs the kind byte at 0 and an 8-byte payload at offset 8 within 16 bytes.
static_assert(sizeof(FieldSlot) == 16);

namespace {

// memcpy reads and writes values of any type at byte offsets without type punning.
template <typename T> void store(unsigned char *at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

template <typename T> T load(const unsigned char *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Empty text counts as Latin-1, so "" is stored inline with length 0.
bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

FieldSlot::FieldSlot(const QVariant &value)
{
    switch (value.metaType().id()) {
    // An invalid QVariant leaves every byte zero, which is Kind::Absent, and value() gives back an
    // invalid QVariant.
    case QMetaType::UnknownType:
        return;
    case QMetaType::Bool:
        m_bytes[0] = uchar(Kind::Boolean);
        m_bytes[8] = value.toBool() ? 1 : 0;
        return;
    // Only 64-bit integers are packed. A plain int falls through to Other and is boxed, so it
    // keeps its type when read back.
    case QMetaType::LongLong:
        m_bytes[0] = uchar(Kind::Integer);
        store(m_bytes + 8, value.toLongLong());
        return;
    case QMetaType::ULongLong:
        m_bytes[0] = uchar(Kind::Unsigned);
        store(m_bytes + 8, value.toULongLong());
        return;
    case QMetaType::Float:
        m_bytes[0] = uchar(Kind::Float);
        store(m_bytes + 8, value.toFloat());
        return;
    case QMetaType::Double:
        m_bytes[0] = uchar(Kind::Double);
        store(m_bytes + 8, value.toDouble());
        return;
    case QMetaType::QString:
        setText(value.toString());
        return;
    default:
        break;
    }
    // Date is a custom metatype with no fixed id, so it is checked after the switch.
    if (value.metaType() == QMetaType::fromType<Date>()) {
        m_bytes[0] = uchar(Kind::Date);
        store(m_bytes + 8, value.value<Date>().secondsSinceReferenceDate());
        return;
    }
    m_bytes[0] = uchar(Kind::Other);
    // The boxed copy is owned by the slot and deleted in release().
    store(m_bytes + 8, new QVariant(value));
}

void FieldSlot::setText(const QString &text)
{
    const qsizetype size = text.size();
    // Null text and empty text are kept apart: NullText gives back QString(), while "" is stored
    // inline.
    if (text.isNull()) {
        m_bytes[0] = uchar(Kind::NullText);
    } else if (size > qsizetype(std::numeric_limits<quint32>::max())) {
        m_bytes[0] = uchar(Kind::Other);
        store(m_bytes + 8, new QVariant(text));
    } else if (!isLatin1(text)) {
        m_bytes[0] = uchar(Kind::Utf16);
        store(m_bytes + 4, quint32(size));
        // The block holds size UTF-16 units of two bytes each.
        void *block = std::malloc(size_t(size) * 2);
        Q_CHECK_PTR(block);
        std::memcpy(block, text.constData(), size_t(size) * 2);
        store(m_bytes + 8, block);
    } else {
        unsigned char *chars = m_bytes + 2;
        // For example, 14 characters go in place at [2..15] with the length in [1]; 15 characters
        // go to a malloc block, with the length in [4..7].
        if (size > InlineCapacity) {
            m_bytes[0] = uchar(Kind::Latin1);
            store(m_bytes + 4, quint32(size));
            chars = static_cast<unsigned char *>(std::malloc(size_t(size)));
            Q_CHECK_PTR(chars);
            store(m_bytes + 8, static_cast<void *>(chars));
        } else {
            m_bytes[0] = uchar(Kind::InlineLatin1);
            m_bytes[1] = uchar(size);
        }
        const QChar *source = text.constData();
        // Narrowing each character to one byte loses nothing because isLatin1() has already
        // passed.
        for (qsizetype i = 0; i < size; ++i)
            chars[i] = uchar(source[i].unicode());
    }
}

FieldSlot::FieldSlot(FieldSlot &&other) noexcept
{
    std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
    // Marking the source Absent keeps its destructor from freeing the block that now belongs to
    // this slot.
    other.m_bytes[0] = uchar(Kind::Absent);
}

FieldSlot &FieldSlot::operator=(FieldSlot &&other) noexcept
{
    // Without this guard, a self-move would free the block and then copy the dangling pointer
    // back.
    if (this != &other) {
        release();
        std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
        other.m_bytes[0] = uchar(Kind::Absent);
    }
    return *this;
}

FieldSlot::~FieldSlot()
{
    release();
}

void *FieldSlot::pointer() const noexcept
{
    return load<void *>(m_bytes + 8);
}

QVariant *FieldSlot::variant() noexcept
{
    return kind() == Kind::Other ? static_cast<QVariant *>(pointer()) : nullptr;
}

quint32 FieldSlot::length() const noexcept
{
    return load<quint32>(m_bytes + 4);
}

void FieldSlot::release() noexcept
{
    switch (kind()) {
    case Kind::Latin1:
    case Kind::Utf16:
        std::free(pointer());
        break;
    case Kind::Other:
        delete static_cast<QVariant *>(pointer());
        break;
    default:
        break;
    }
    // Resetting to Absent makes a second release, such as the destructor's after a move
    // assignment, do nothing.
    m_bytes[0] = uchar(Kind::Absent);
}

QVariant FieldSlot::value() const
{
    switch (kind()) {
    case Kind::Absent:
        return {};
    case Kind::Boolean:
        return QVariant(m_bytes[8] != 0);
    case Kind::Integer:
        return QVariant(load<qint64>(m_bytes + 8));
    case Kind::Unsigned:
        return QVariant(load<quint64>(m_bytes + 8));
    case Kind::Float:
        return QVariant(load<float>(m_bytes + 8));
    case Kind::Double:
        return QVariant(load<double>(m_bytes + 8));
    case Kind::Date:
        return QVariant::fromValue(Date(load<double>(m_bytes + 8)));
    case Kind::NullText:
        return QVariant(QString());
    case Kind::InlineLatin1:
        return QVariant(QString::fromLatin1(reinterpret_cast<const char *>(m_bytes + 2), m_bytes[1]));
    case Kind::Latin1:
        return QVariant(QString::fromLatin1(static_cast<const char *>(pointer()), qsizetype(length())));
    case Kind::Utf16:
        // The QString copies the block; the slot keeps its own copy.
        return QVariant(QString(static_cast<const QChar *>(pointer()), qsizetype(length())));
    case Kind::Other:
        return *static_cast<const QVariant *>(pointer());
    }
    return {};
}
