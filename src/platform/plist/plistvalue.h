#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <utility>

namespace vellora::plist {

enum class Type { Invalid, String, Integer, Real, Boolean, Date, Data, Array, Dictionary, Uid };

class Value;
class Dictionary;
using Array = QList<Value>;

// One property-list value. Strings, data, arrays and dictionaries are implicitly shared, so
// copying a Value is cheap and a container read once can be referenced from many places.
class Value final
{
public:
    Value() noexcept = default; // Invalid
    Value(const Value &other);
    Value(Value &&other) noexcept;
    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    ~Value();

    [[nodiscard]] static Value fromString(QString string);
    [[nodiscard]] static Value fromInteger(qint64 integer);
    // Values up to INT64_MAX become ordinary integers; larger ones stay unsigned.
    [[nodiscard]] static Value fromUnsigned(quint64 integer);
    [[nodiscard]] static Value fromReal(double real);
    // A single-precision real: kept apart from doubles so that it is written back as float32.
    [[nodiscard]] static Value fromFloat(float real);
    [[nodiscard]] static Value fromBool(bool boolean);
    // Seconds since 2001-01-01T00:00:00Z, kept bit for bit.
    [[nodiscard]] static Value fromDate(double secondsSince2001);
    [[nodiscard]] static Value fromData(QByteArray data);
    [[nodiscard]] static Value fromArray(Array array);
    [[nodiscard]] static Value fromDictionary(Dictionary dictionary);
    [[nodiscard]] static Value fromUid(quint64 uid);

    [[nodiscard]] Type type() const noexcept { return m_type; }
    [[nodiscard]] bool isValid() const noexcept { return m_type != Type::Invalid; }

    // Each getter returns an empty or zero value when the Value holds another type.
    [[nodiscard]] QString toString() const;
    // Zero for an unsigned integer above INT64_MAX (see isUnsignedAboveInt64()).
    [[nodiscard]] qint64 toInteger() const;
    // The integer as unsigned; zero for a negative integer.
    [[nodiscard]] quint64 toUnsigned() const;
    [[nodiscard]] bool isUnsignedAboveInt64() const noexcept;
    [[nodiscard]] double toReal() const;
    [[nodiscard]] bool isFloat32() const noexcept;
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] double toDate() const;
    [[nodiscard]] QByteArray toData() const;
    [[nodiscard]] quint64 toUid() const;
    [[nodiscard]] Array toArray() const;
    [[nodiscard]] Dictionary toDictionary() const;

    // Pointers to the held string, data, array or dictionary (nullptr for another type), for
    // walking large trees without copies.
    [[nodiscard]] const QString *stringPtr() const noexcept;
    [[nodiscard]] const QByteArray *dataPtr() const noexcept;
    [[nodiscard]] const Array *arrayPtr() const noexcept;
    [[nodiscard]] const Dictionary *dictionaryPtr() const noexcept;

    // Reals and dates compare by their bits, so NaN equals itself and 0.0 differs from -0.0:
    // equality means "round-trips to the same bytes".
    friend bool operator==(const Value &a, const Value &b);
    friend bool operator!=(const Value &a, const Value &b) { return !(a == b); }

private:
    friend class Comparison;

    void destroy() noexcept;
    void copyFrom(const Value &other);
    void moveFrom(Value &&other) noexcept;

    Type m_type = Type::Invalid;
    // Integer: unsigned above INT64_MAX; Real: single precision.
    bool m_flag = false;
    // Scalars, or one of QString, QByteArray, Array, Dictionary constructed in place. Raw
    // storage because Array names this very class and cannot be a member before it is complete.
    alignas(void *) unsigned char m_storage[3 * sizeof(void *)] = {};
};

// A dictionary that keeps its keys in insertion order. Equal dictionaries hold the same
// entries in the same order, since the order is what a writer reproduces.
class Dictionary final
{
public:
    using Entry = std::pair<QString, Value>;
    using const_iterator = QList<Entry>::const_iterator;

    Dictionary();

    [[nodiscard]] const Value *value(QStringView key) const;
    [[nodiscard]] bool contains(QStringView key) const { return value(key) != nullptr; }
    // Replaces the value of an existing key in place, otherwise appends.
    void insert(QString key, Value value);
    void reserve(qsizetype size);

    [[nodiscard]] qsizetype size() const noexcept { return d->entries.size(); }
    [[nodiscard]] bool isEmpty() const noexcept { return d->entries.isEmpty(); }
    [[nodiscard]] const_iterator begin() const noexcept { return d->entries.cbegin(); }
    [[nodiscard]] const_iterator end() const noexcept { return d->entries.cend(); }

    // Identifies the shared entries, so that writers can store a shared dictionary once.
    [[nodiscard]] const void *identity() const noexcept { return d.constData(); }

    friend bool operator==(const Dictionary &a, const Dictionary &b);
    friend bool operator!=(const Dictionary &a, const Dictionary &b) { return !(a == b); }

private:
    [[nodiscard]] qsizetype indexOf(QStringView key) const;

    struct Data : QSharedData
    {
        QList<Entry> entries;
        // Built only for large dictionaries; small ones are searched linearly, which is faster.
        QHash<QString, qsizetype> index;
    };
    QSharedDataPointer<Data> d;
};

} // namespace vellora::plist
