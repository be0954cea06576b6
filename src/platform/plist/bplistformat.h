#pragma once

#include <QByteArrayView>

// Layout constants of the binary property-list format shared by its reader and writer.
namespace vellora::plist::bplist {

inline constexpr QByteArrayView Magic = "bplist00";
inline constexpr qsizetype HeaderSize = 8;
inline constexpr qsizetype TrailerSize = 32;

// High nibble of an object's marker byte.
enum Marker : unsigned char {
    Simple = 0x00, // null, false, true, fill
    Integer = 0x10,
    Real = 0x20,
    Date = 0x30,
    Data = 0x40,
    AsciiString = 0x50,
    Utf16String = 0x60,
    Uid = 0x80,
    Array = 0xA0,
    Set = 0xC0,
    Dictionary = 0xD0,
};

inline constexpr unsigned char False = 0x08;
inline constexpr unsigned char True = 0x09;
inline constexpr unsigned char Float32 = 0x22;
inline constexpr unsigned char Float64 = 0x23;
inline constexpr unsigned char DateFloat64 = 0x33;
// Low nibble meaning "the count follows as an integer object".
inline constexpr unsigned char CountFollows = 0x0F;

} // namespace vellora::plist::bplist
