#pragma once

#include "platform/plist/plistvalue.h"

#include <QString>

#include <optional>

// The localisation dictionary as a file: the installed one that ships with the application, and
// the user's own copy that the localisation editor writes and the lookup prefers. The installed
// file is never written; the user's copy lives in the user's data folder, since the application
// folder is not writable for users.
namespace dictionaryfile {

// The user's copy is marked with the format it was written in; a copy from a later format is
// left alone rather than misread.
inline constexpr qint64 formatVersion = 1;
inline constexpr QStringView formatVersionKey = u"linguetFormatVersion";

enum class Problem {
    None,
    Missing,
    Empty,
    // Not a property list at all, or a broken one.
    Damaged,
    // A property list, but not a localisation dictionary (no list of items).
    OtherFormat,
    NewerVersion,
};

struct ReadResult
{
    // The root dictionary; absent whenever `problem` is not None.
    std::optional<vellora::plist::Dictionary> root;
    Problem problem = Problem::None;
    // What the reader found wrong, in English, for the log.
    QString detail;
};

ReadResult read(const QString &path);

// The user's own copy: ~/.local/share/Vellora/LocalizationDictionary.linguetdoc.
QString userFilePath();

// The file's "baseItems" (items that are no dictionaries are kept as they are).
vellora::plist::Array items(const vellora::plist::Dictionary &root);

// A copy of `item` whose value under `language` is `text`. An empty text keeps an existing column
// empty and adds no column, so that an untouched item keeps the shape it had in the file.
vellora::plist::Value withText(const vellora::plist::Value &item, const QString &language,
                               const QString &text);

// A copy of `root` with `key` set to `value` (appended when new, replaced in place otherwise).
vellora::plist::Dictionary with(const vellora::plist::Dictionary &root, const QString &key,
                                vellora::plist::Value value);

// Writes the dictionary as an XML property list, durably and atomically; false with a message
// when it could not be written.
bool write(const QString &path, const vellora::plist::Dictionary &root, QString *errorString);

} // namespace dictionaryfile
