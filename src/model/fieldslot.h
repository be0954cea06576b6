#pragma once

#include <QVariant>

// One field value of an archived object, packed into 16 bytes: an archive of a hundred thousand
// records holds millions of them, and a QVariant with its text in UTF-16 takes two to three
// times the room. Numbers, booleans and dates are kept in place; texts of Latin-1 characters as
// one byte each, up to 14 of them in place and longer ones in a block of their own; other texts
// in UTF-16; any other value (lists, dictionaries) in a QVariant of its own. What goes in comes
// out with the same type and value.
class FieldSlot
{
public:
    FieldSlot() noexcept = default;
    explicit FieldSlot(const QVariant &value);
    FieldSlot(FieldSlot &&other) noexcept;
    FieldSlot &operator=(FieldSlot &&other) noexcept;
    FieldSlot(const FieldSlot &) = delete;
    FieldSlot &operator=(const FieldSlot &) = delete;
    ~FieldSlot();

    [[nodiscard]] QVariant value() const;
    // The value when it is kept in a QVariant of its own (lists, dictionaries), to be changed in
    // place; nullptr for any other value.
    [[nodiscard]] QVariant *variant() noexcept;

private:
    enum class Kind : unsigned char {
        Absent,
        Boolean,
        Integer,
        Unsigned,
        Float,
        Double,
        Date,
        NullText,
        InlineLatin1,
        Latin1,
        Utf16,
        Other,
    };
    static constexpr qsizetype InlineCapacity = 14;

    [[nodiscard]] Kind kind() const noexcept { return Kind(m_bytes[0]); }
    [[nodiscard]] void *pointer() const noexcept;
    [[nodiscard]] quint32 length() const noexcept;
    void setText(const QString &text);
    void release() noexcept;

    // [0] kind; in-place text: [1] length, [2..15] characters; block text: [4..7] length and
    // [8..15] the block; numbers and dates: [8..15]; other values: [8..15] the QVariant.
    alignas(8) unsigned char m_bytes[16] = {};
};
