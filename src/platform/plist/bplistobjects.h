#pragma once

#include "platform/plist/plistvalue.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::plist {

// The object table of a bplist00 file, read one object at a time and in place: opening checks
// the header, the trailer and the size of the offset table; each object's marker, count and
// payload bounds are checked when it is looked at. Nothing is copied or cached, so a reader that
// walks a large file this way needs no memory beyond what it builds itself.
class BinaryObjects
{
public:
    // One object as found in the file: its marker and where its payload starts. `count` is the
    // number of bytes (data, ASCII strings), UTF-16 units (strings), references (arrays, sets)
    // or entries (dictionaries); the payload is known to end before the offset table.
    struct Object
    {
        quint64 index = 0;
        quint64 offset = 0; // of the marker
        Type type = Type::Invalid;
        uchar marker = 0;
        quint64 count = 0;
        quint64 payload = 0;
    };

    // nullopt and a message when the bytes are not a well-formed bplist00 frame. The bytes must
    // stay alive and unchanged while the table is used.
    [[nodiscard]] static std::optional<BinaryObjects> open(QByteArrayView bytes, QString *errorString);

    [[nodiscard]] quint64 count() const noexcept { return m_objectCount; }
    [[nodiscard]] quint64 topObject() const noexcept { return m_topObject; }
    [[nodiscard]] unsigned offsetSize() const noexcept { return m_offsetSize; }
    // Where object `index` (below count()) starts, as the offset table says; unchecked.
    [[nodiscard]] quint64 offset(quint64 index) const;

    // Reads object `index` (which must be below count()); false and a message ("object N: ...")
    // when its marker or payload is malformed. A string's characters are checked here, so the
    // getters below cannot fail.
    [[nodiscard]] bool object(quint64 index, Object &out, QString *errorString) const;

    // Reference `i` of an array or set; of a dictionary, keys are 0 .. count-1 and values
    // count .. 2*count-1. The result is unchecked: pass it to object() only if below count().
    [[nodiscard]] quint64 reference(const Object &container, quint64 i) const;
    // The bytes of an object's payload: its value, characters, data or references.
    [[nodiscard]] quint64 payloadSize(const Object &object) const;

    [[nodiscard]] QString string(const Object &string) const;
    // Whether a string object holds exactly `text`, without decoding it.
    [[nodiscard]] bool stringEquals(const Object &string, QLatin1StringView text) const;
    [[nodiscard]] QByteArrayView data(const Object &data) const;
    // Integers, reals, booleans, dates and UIDs as a Value.
    [[nodiscard]] Value scalar(const Object &scalar) const;
    [[nodiscard]] quint64 uid(const Object &uid) const;

    // Object `index` and everything it holds as a Value, with the whole-file reader's checks
    // (nesting depth, cycles); shared containers inside are built once.
    [[nodiscard]] std::optional<Value> value(quint64 index, QString *errorString) const;

private:
    BinaryObjects() = default;

    [[nodiscard]] quint64 readUnsigned(quint64 position, unsigned width) const;
    [[nodiscard]] bool fits(quint64 position, quint64 count, quint64 width) const;
    [[nodiscard]] bool readCount(quint64 index, quint64 &position, quint64 &count,
                                 QString *errorString) const;
    [[nodiscard]] bool sized(quint64 index, Object &out, QString *errorString) const;

    const uchar *m_bytes = nullptr;
    quint64 m_size = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
};

} // namespace vellora::plist
