/*
 * Implements Value as a tagged union. m_type chooses which of QString, QByteArray, Array or
 * Dictionary is constructed in place in m_storage, or which scalar's bytes are copied there.
 * m_flag marks unsigned integers above INT64_MAX and single-precision reals. Copying, moving and
 * destruction all dispatch on the tag through copyFrom, moveFrom and destroy, and assignment
 * builds the new content before destroying the old. Equality goes through Comparison, which
 * compares scalars by their bits and remembers container pairs already found equal. Dictionary
 * keeps its entries in insertion order in shared Data and adds a hash index once it grows large.
 */
#include "platform/plist/plistvalue.h"

#include <QSet>

#include <cstring>
#include <limits>
#include <new>

namespace vellora::plist {

namespace {

// Dictionaries at least this large get a hash index; below it a linear scan is cheaper, also for
// the two dozen fields of an archived record, which are read once each.
constexpr qsizetype IndexThreshold = 32;

// The objects are created with placement new inside a byte buffer, so std::launder is needed to
// reach them through a pointer to that buffer.
template <typename T> T *as(unsigned char *storage)
{
    return std::launder(reinterpret_cast<T *>(storage));
}

template <typename T> const T *as(const unsigned char *storage)
{
    return std::launder(reinterpret_cast<const T *>(storage));
}

// memcpy avoids aliasing problems, and the assertion keeps every scalar within the first eight
// bytes of the storage.
template <typename T> void storeScalar(unsigned char *storage, T scalar)
{
    static_assert(sizeof(T) <= sizeof(quint64));
    std::memcpy(storage, &scalar, sizeof(T));
}

template <typename T> T loadScalar(const unsigned char *storage)
{
    T scalar;
    std::memcpy(&scalar, storage, sizeof(T));
    return scalar;
}

} // namespace

// Each held type must fit in the three-pointer buffer, or placement new would write past
// m_storage.
static_assert(sizeof(QString) <= 3 * sizeof(void *));
static_assert(sizeof(QByteArray) <= 3 * sizeof(void *));
static_assert(sizeof(Array) <= 3 * sizeof(void *));
static_assert(sizeof(Dictionary) <= 3 * sizeof(void *));

Value::Value(const Value &other)
{
    copyFrom(other);
}

Value::Value(Value &&other) noexcept
{
    moveFrom(std::move(other));
}

Value &Value::operator=(const Value &other)
{
    if (this != &other) {
        // The copy is made first, so an exception while copying leaves this value unchanged.
        Value copy(other);
        destroy();
        moveFrom(std::move(copy));
    }
    return *this;
}

Value &Value::operator=(Value &&other) noexcept
{
    if (this != &other) {
        // `other` may live inside this value (an element of its array), so take it out first.
        Value taken(std::move(other));
        destroy();
        moveFrom(std::move(taken));
    }
    return *this;
}

Value::~Value()
{
    destroy();
}

// Resets the value to Invalid, so calling destroy again is harmless and a moved-from value ends up
// Invalid.
void Value::destroy() noexcept
{
    switch (m_type) {
    case Type::String:
        as<QString>(m_storage)->~QString();
        break;
    case Type::Data:
        as<QByteArray>(m_storage)->~QByteArray();
        break;
    case Type::Array:
        as<Array>(m_storage)->~Array();
        break;
    case Type::Dictionary:
        as<Dictionary>(m_storage)->~Dictionary();
        break;
    default:
        break;
    }
    m_type = Type::Invalid;
    m_flag = false;
}

void Value::copyFrom(const Value &other)
{
    switch (other.m_type) {
    case Type::String:
        new (m_storage) QString(*as<QString>(other.m_storage));
        break;
    case Type::Data:
        new (m_storage) QByteArray(*as<QByteArray>(other.m_storage));
        break;
    case Type::Array:
        new (m_storage) Array(*as<Array>(other.m_storage));
        break;
    case Type::Dictionary:
        new (m_storage) Dictionary(*as<Dictionary>(other.m_storage));
        break;
    default:
        // Scalars are copied as the whole buffer, which brings along the zero bytes beyond a short
        // scalar.
        std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
        break;
    }
    m_type = other.m_type;
    m_flag = other.m_flag;
}

void Value::moveFrom(Value &&other) noexcept
{
    switch (other.m_type) {
    case Type::String:
        new (m_storage) QString(std::move(*as<QString>(other.m_storage)));
        break;
    case Type::Data:
        new (m_storage) QByteArray(std::move(*as<QByteArray>(other.m_storage)));
        break;
    case Type::Array:
        new (m_storage) Array(std::move(*as<Array>(other.m_storage)));
        break;
    case Type::Dictionary:
        new (m_storage) Dictionary(std::move(*as<Dictionary>(other.m_storage)));
        break;
    default:
        std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
        break;
    }
    m_type = other.m_type;
    m_flag = other.m_flag;
    // The source is left Invalid after its content has been moved.
    other.destroy();
}

Value Value::fromString(QString string)
{
    Value v;
    new (v.m_storage) QString(std::move(string));
    v.m_type = Type::String;
    return v;
}

Value Value::fromInteger(qint64 integer)
{
    Value v;
    storeScalar(v.m_storage, integer);
    v.m_type = Type::Integer;
    return v;
}

Value Value::fromUnsigned(quint64 integer)
{
    Value v;
    storeScalar(v.m_storage, integer);
    v.m_type = Type::Integer;
    // The flag is set only above INT64_MAX, so fromUnsigned(5) and fromInteger(5) hold the same
    // bits and flag and compare equal.
    v.m_flag = integer > quint64(std::numeric_limits<qint64>::max());
    return v;
}

Value Value::fromReal(double real)
{
    Value v;
    storeScalar(v.m_storage, real);
    v.m_type = Type::Real;
    return v;
}

Value Value::fromFloat(float real)
{
    Value v = fromReal(double(real));
    // The value is stored widened to double; only the flag records that it came from a float.
    v.m_flag = true;
    return v;
}

Value Value::fromBool(bool boolean)
{
    Value v;
    storeScalar(v.m_storage, boolean);
    v.m_type = Type::Boolean;
    return v;
}

Value Value::fromDate(double secondsSince2001)
{
    Value v;
    storeScalar(v.m_storage, secondsSince2001);
    v.m_type = Type::Date;
    return v;
}

Value Value::fromData(QByteArray data)
{
    Value v;
    new (v.m_storage) QByteArray(std::move(data));
    v.m_type = Type::Data;
    return v;
}

Value Value::fromArray(Array array)
{
    Value v;
    new (v.m_storage) Array(std::move(array));
    v.m_type = Type::Array;
    return v;
}

Value Value::fromDictionary(Dictionary dictionary)
{
    Value v;
    new (v.m_storage) Dictionary(std::move(dictionary));
    v.m_type = Type::Dictionary;
    return v;
}

Value Value::fromUid(quint64 uid)
{
    Value v;
    storeScalar(v.m_storage, uid);
    v.m_type = Type::Uid;
    return v;
}

QString Value::toString() const
{
    const QString *string = stringPtr();
    return string ? *string : QString();
}

qint64 Value::toInteger() const
{
    // With the flag set, the bits would read as negative (2^63 reads as INT64_MIN), so zero is
    // returned instead.
    return m_type == Type::Integer && !m_flag ? loadScalar<qint64>(m_storage) : 0;
}

quint64 Value::toUnsigned() const
{
    if (m_type != Type::Integer)
        return 0;
    if (m_flag)
        return loadScalar<quint64>(m_storage);
    const qint64 integer = loadScalar<qint64>(m_storage);
    // A negative signed integer maps to 0 rather than wrapping around.
    return integer < 0 ? 0 : quint64(integer);
}

bool Value::isUnsignedAboveInt64() const noexcept
{
    return m_type == Type::Integer && m_flag;
}

double Value::toReal() const
{
    return m_type == Type::Real ? loadScalar<double>(m_storage) : 0.0;
}

bool Value::isFloat32() const noexcept
{
    return m_type == Type::Real && m_flag;
}

bool Value::toBool() const
{
    return m_type == Type::Boolean && loadScalar<bool>(m_storage);
}

double Value::toDate() const
{
    return m_type == Type::Date ? loadScalar<double>(m_storage) : 0.0;
}

QByteArray Value::toData() const
{
    const QByteArray *data = dataPtr();
    return data ? *data : QByteArray();
}

quint64 Value::toUid() const
{
    return m_type == Type::Uid ? loadScalar<quint64>(m_storage) : 0;
}

Array Value::toArray() const
{
    const Array *array = arrayPtr();
    return array ? *array : Array();
}

Dictionary Value::toDictionary() const
{
    const Dictionary *dictionary = dictionaryPtr();
    return dictionary ? *dictionary : Dictionary();
}

const QString *Value::stringPtr() const noexcept
{
    return m_type == Type::String ? as<QString>(m_storage) : nullptr;
}

const QByteArray *Value::dataPtr() const noexcept
{
    return m_type == Type::Data ? as<QByteArray>(m_storage) : nullptr;
}

const Array *Value::arrayPtr() const noexcept
{
    return m_type == Type::Array ? as<Array>(m_storage) : nullptr;
}

const Dictionary *Value::dictionaryPtr() const noexcept
{
    return m_type == Type::Dictionary ? as<Dictionary>(m_storage) : nullptr;
}

// Compares two values. Containers that were already found equal are remembered by identity, so
// values that share containers many times over compare in time proportional to their distinct
// containers rather than to their expanded trees.
class Comparison
{
public:
    bool equal(const Value &a, const Value &b)
    {
        if (a.type() != b.type())
            return false;
        switch (a.type()) {
        case Type::Array:
            return equalArrays(*a.arrayPtr(), *b.arrayPtr());
        case Type::Dictionary:
            return equalDictionaries(*a.dictionaryPtr(), *b.dictionaryPtr());
        default:
            return equalScalars(a, b);
        }
    }

    bool equalArrays(const Array &a, const Array &b)
    {
        if (a.size() != b.size())
            return false;
        // Both sides share one buffer, so they are equal without walking the elements.
        if (a.constData() == b.constData())
            return true;
        // The memo key is an ordered pair of buffer addresses, so (a, b) and (b, a) are separate
        // entries.
        const std::pair<const void *, const void *> pair{a.constData(), b.constData()};
        if (m_equal.contains(pair))
            return true;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!equal(a[i], b[i]))
                return false;
        }
        // The pair is recorded only after every element has matched, so a mismatch is never
        // remembered as equal.
        m_equal.insert(pair);
        return true;
    }

    bool equalDictionaries(const Dictionary &a, const Dictionary &b)
    {
        if (a.size() != b.size())
            return false;
        if (a.identity() == b.identity())
            return true;
        const std::pair<const void *, const void *> pair{a.identity(), b.identity()};
        if (m_equal.contains(pair))
            return true;
        // Entries are walked in step, so two dictionaries holding the same entries in a different
        // order are unequal.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i->first != j->first || !equal(i->second, j->second))
                return false;
        }
        m_equal.insert(pair);
        return true;
    }

private:
    static bool equalScalars(const Value &a, const Value &b);

    QSet<std::pair<const void *, const void *>> m_equal;
};

bool operator==(const Value &a, const Value &b)
{
    // Each top-level comparison starts with an empty memo.
    return Comparison().equal(a, b);
}

bool Comparison::equalScalars(const Value &a, const Value &b)
{
    // Checked first, so a float32 never equals a double of the same value, and an unsigned integer
    // above INT64_MAX never equals a signed integer with the same bits.
    if (a.m_flag != b.m_flag)
        return false;
    switch (a.m_type) {
    case Type::String:
        return *a.stringPtr() == *b.stringPtr();
    case Type::Data:
        return *a.dataPtr() == *b.dataPtr();
    case Type::Boolean:
        return a.toBool() == b.toBool();
    case Type::Integer:
    case Type::Real:
    case Type::Date:
    case Type::Uid:
        // All eight bytes are compared, which is bitwise equality for reals and dates.
        return loadScalar<quint64>(a.m_storage) == loadScalar<quint64>(b.m_storage);
    default:
        // Two Invalid values are equal.
        return true;
    }
}

// Data is allocated on construction, so d is never null and every new dictionary has its own
// identity.
Dictionary::Dictionary() : d(new Data) {}

qsizetype Dictionary::indexOf(QStringView key) const
{
    if (!d->index.isEmpty())
        return d->index.value(key.toString(), -1);
    const QList<Entry> &entries = d->entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].first == key)
            return i;
    }
    return -1;
}

const Value *Dictionary::value(QStringView key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &d->entries[i].second;
}

void Dictionary::insert(QString key, Value value)
{
    // Changing an existing key keeps its position. The non-const access through d detaches a
    // shared dictionary first, which also gives it a new identity.
    const qsizetype existing = indexOf(key);
    if (existing >= 0) {
        d->entries[existing].second = std::move(value);
        return;
    }
    Data &data = *d;
    if (!data.index.isEmpty()) {
        data.index.insert(key, data.entries.size());
    } else if (data.entries.size() + 1 >= IndexThreshold) {
        data.index.reserve(data.entries.size() + 1);
        for (qsizetype i = 0; i < data.entries.size(); ++i)
            data.index.insert(data.entries[i].first, i);
        data.index.insert(key, data.entries.size());
    }
    data.entries.emplace_back(std::move(key), std::move(value));
}

void Dictionary::reserve(qsizetype size)
{
    d->entries.reserve(size);
}

bool operator==(const Dictionary &a, const Dictionary &b)
{
    return Comparison().equalDictionaries(a, b);
}

} // namespace vellora::plist
