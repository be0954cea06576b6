#pragma once

#include <QStringView>

// Names fixed by the keyed-archive format, shared by the archiver and the unarchiver.
namespace vellora::keyed {

inline constexpr QStringView ArchiverKey = u"$archiver";
inline constexpr QStringView VersionKey = u"$version";
inline constexpr QStringView TopKey = u"$top";
inline constexpr QStringView ObjectsTableKey = u"$objects";
inline constexpr QStringView ArchiverName = u"NSKeyedArchiver";
inline constexpr qint64 ArchiveVersion = 100000;
// $objects[0]: UID 0 is nil.
inline constexpr QStringView NullMarker = u"$null";
inline constexpr QStringView RootKey = u"root";

inline constexpr QStringView ClassKey = u"$class";
inline constexpr QStringView ClassNameKey = u"$classname";
inline constexpr QStringView ClassesKey = u"$classes";
// A user key starting with "$" is stored with one more "$", so object data cannot forge "$class".
inline constexpr QStringView EscapedKeyPrefix = u"$$";

inline constexpr QStringView ObjectsKey = u"NS.objects";
inline constexpr QStringView KeysKey = u"NS.keys";
inline constexpr QStringView StringKey = u"NS.string";
inline constexpr QStringView DataKey = u"NS.data";
inline constexpr QStringView TimeKey = u"NS.time";
inline constexpr QStringView RangeCountKey = u"NSRangeCount";
inline constexpr QStringView LocationKey = u"NSLocation";
inline constexpr QStringView LengthKey = u"NSLength";
inline constexpr QStringView RangeDataKey = u"NSRangeData";

} // namespace vellora::keyed
