/*
 * Reads, edits and writes localisation dictionary property lists. read checks a file step by step
 * and reports the first problem it meets, together with a text for the log. items, withText and
 * with build changed copies and leave their input untouched. write serialises a root dictionary as
 * XML into a folder it creates when needed.
 */
#include "localize/dictionaryfile.h"

#include "platform/plist/plistio.h"
#include "platform/system/durablewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
using namespace vellora;

namespace dictionaryfile {

namespace {

// A dictionary file is a few hundred kilobytes; anything far larger is not one, and is not read
// into memory whole.
constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

// Every failure carries no root, so callers can test root alone to know whether the file is
// usable.
ReadResult failure(Problem problem, QString detail)
{
    return {std::nullopt, problem, std::move(detail)};
}

} // namespace

ReadResult read(const QString &path)
{
    QFile file(path);
    // The checks run from cheapest to costliest, and the first one that fails decides the problem.
    // A missing file is kept apart from an unreadable one, so callers can treat a first run
    // without a user copy as normal.
    if (!file.exists())
        return failure(Problem::Missing, u"%1 does not exist"_s.arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return failure(Problem::Damaged, u"%1 cannot be read: %2"_s.arg(path, file.errorString()));
    // The size is checked after opening and before reading, so an oversized file never enters
    // memory; exactly 64 MiB passes, and one byte more is OtherFormat.
    if (file.size() > maximumFileSize)
        return failure(Problem::OtherFormat, u"%1 is too large for a dictionary"_s.arg(path));
    const QByteArray bytes = file.readAll();
    // Whitespace alone counts as empty rather than damaged.
    if (bytes.trimmed().isEmpty())
        return failure(Problem::Empty, u"%1 is empty"_s.arg(path));

    QString error;
    const std::optional<plist::Value> value = plist::read(bytes, &error);
    if (!value)
        return failure(Problem::Damaged, u"%1 is damaged: %2"_s.arg(path, error));
    // A root that is not a dictionary and a root without an array under baseItems both end here as
    // OtherFormat.
    const plist::Dictionary *root = value->dictionaryPtr();
    const plist::Value *baseItems = root ? root->value(u"baseItems") : nullptr;
    if (!baseItems || !baseItems->arrayPtr())
        return failure(Problem::OtherFormat, u"%1 holds no list of base items"_s.arg(path));
    const plist::Value *version = root->value(formatVersionKey);
    // A file without the version key is read like any other; only a stated version above
    // formatVersion is refused, e.g. 2 when formatVersion is 1.
    if (version && version->toInteger() > formatVersion)
        return failure(Problem::NewerVersion,
                       u"%1 was written in format %2, this version reads up to %3"_s.arg(
                           path, QString::number(version->toInteger()), QString::number(formatVersion)));
    return {*root, Problem::None, {}};
}

QString userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/Vellora/LocalizationDictionary.linguetdoc"_s;
}

plist::Array items(const plist::Dictionary &root)
{
    const plist::Value *baseItems = root.value(u"baseItems");
    // A root without baseItems gives an empty array rather than a failure.
    return baseItems ? baseItems->toArray() : plist::Array();
}

plist::Value withText(const plist::Value &item, const QString &language, const QString &text)
{
    const plist::Dictionary *fields = item.dictionaryPtr();
    // A non-dictionary item is returned as it is. So is an item given an empty text for a language
    // it has no column for: {base: "Open"} with an empty "de" stays without a "de" key.
    if (!fields || (text.isEmpty() && !fields->contains(language)))
        return item;
    plist::Dictionary changed = *fields;
    // A null text over an existing column is stored as an empty string, so the column is kept but
    // emptied.
    changed.insert(language, plist::Value::fromString(text.isNull() ? u""_s : text));
    return plist::Value::fromDictionary(std::move(changed));
}

plist::Dictionary with(const plist::Dictionary &root, const QString &key, plist::Value value)
{
    plist::Dictionary changed = root;
    changed.insert(key, std::move(value));
    return changed;
}

bool write(const QString &path, const plist::Dictionary &root, QString *errorString)
{
    const QByteArray bytes = plist::writeXml(plist::Value::fromDictionary(root), errorString);
    // An empty serialisation is taken as failure; the message is whatever the writer put in
    // errorString.
    if (bytes.isEmpty())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    // The user data folder may not exist yet on a first save; mkpath also succeeds when the folder
    // already exists.
    if (!QDir().mkpath(folder)) {
        if (errorString)
            *errorString = u"cannot create %1"_s.arg(folder);
        return false;
    }
    return writeFileDurably(path, bytes, errorString);
}

} // namespace dictionaryfile
