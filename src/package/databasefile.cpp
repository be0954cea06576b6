/*
 * Converts the top-level dictionary of the database file between bytes and DatabaseFile. Encoding
 * builds a mutable keyed dictionary and archives it. Decoding goes through readRoot, which walks
 * the keyed archive itself so that the large companyData block is referenced inside the input
 * bytes rather than decoded into a copy. entry() then checks the kind of each known key, and the
 * number helpers accept integers, reals or booleans. decodeDatabaseFile is the in-place decoder
 * followed by one deep copy of companyData.
 */
#include "package/databasefile.h"

#include "model/modelarchiving.h"
#include "platform/keyed/archivereader.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedformat.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using vellora::keyed::Entry;
using vellora::keyed::Mutability;
using vellora::keyed::Value;

namespace {

// A missing or nil key gives null and leaves errorString untouched, so the DatabaseFile default
// stands. A key with the wrong kind also gives null but overwrites errorString, so when several
// keys are wrong only the last message remains.
const Value *entry(const Value &dictionary, QStringView key, Value::Type type, QString *errorString)
{
    const Value *found = dictionary.value(key);
    if (!found || found->isNil())
        return nullptr;
    if (found->type() != type) {
        if (errorString)
            *errorString = u"the database entry \u201c%1\u201d has the wrong kind of value"_s.arg(key);
        return nullptr;
    }
    return found;
}

// Numbers are read whatever kind the archive stored them as: a flag may be an integer, a
// version an integer or a real.
double numberOf(const Value &number)
{
    // Integers and every other scalar type fall to toInteger in the default branch.
    const vellora::plist::Value &scalar = number.scalar();
    switch (scalar.type()) {
    case vellora::plist::Type::Real:
        return scalar.toReal();
    case vellora::plist::Type::Boolean:
        return scalar.toBool() ? 1.0 : 0.0;
    default:
        return double(scalar.toInteger());
    }
}

// A number read as an integer; a real beyond the integer range, or not a number, reads as 0.
qint64 integerOf(const Value &number)
{
    // Non-reals are taken directly. A real is truncated toward zero, so -3.7 reads as -3. The
    // bound 9.2e18 lies just below 2^63 (about 9.223e18), so the cast never leaves the qint64
    // range; 1e19 reads as 0.
    const vellora::plist::Value &scalar = number.scalar();
    if (scalar.type() != vellora::plist::Type::Real)
        return scalar.type() == vellora::plist::Type::Boolean ? qint64(scalar.toBool()) : scalar.toInteger();
    const double real = scalar.toReal();
    return std::isfinite(real) && std::fabs(real) < 9.2e18 ? qint64(real) : 0;
}

// A version as a single-precision number; one beyond float's range reads as infinite.
float versionOf(const Value &number)
{
    // NaN passes through unchanged, and the caller refuses it. A value such as 1e39, beyond
    // float's largest value of about 3.4e38, becomes +infinity instead of being converted out of
    // range.
    const double version = numberOf(number);
    if (std::isnan(version) || std::fabs(version) <= double(std::numeric_limits<float>::max()))
        return float(version);
    return version > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// Always returns false; the message is stored only when the caller passed somewhere to put it.
bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

constexpr QStringView sealMismatchesKey = u"sealMismatches";

// Each mismatch becomes {date: seconds since the reference date, host: text}, in list order, so
// the oldest-first order survives a save.
Value sealMismatchesValue(const QList<SealMismatch> &mismatches)
{
    QList<Value> elements;
    elements.reserve(mismatches.size());
    for (const SealMismatch &mismatch : mismatches) {
        elements.append(
            Value::dictionary({{u"date"_s, Value::date(mismatch.date.secondsSinceReferenceDate())},
                               {u"host"_s, Value::string(mismatch.host)}}));
    }
    return Value::array(std::move(elements));
}

// Every element must be a dictionary with a date and a host text: evidence that cannot be read
// is not passed over in silence.
std::optional<QList<SealMismatch>> sealMismatchesOf(const Value &array)
{
    QList<SealMismatch> mismatches;
    for (const Value &element : array.elements()) {
        // An element that is not a dictionary yields null pointers here and so fails the check
        // below.
        const Value *date = element.type() == Value::Type::Dictionary ? element.value(u"date") : nullptr;
        const Value *host = element.type() == Value::Type::Dictionary ? element.value(u"host") : nullptr;
        if (!date || date->type() != Value::Type::Date || !host || host->type() != Value::Type::String)
            return std::nullopt;
        mismatches.append({Date(date->toDate()), host->toString()});
    }
    return mismatches;
}

// The root object of the database file, decoded as the unarchiver decodes it except for the
// sealed archive, which stays in place: plain data under "companyData" of the root dictionary
// becomes a QByteArray over the input bytes.
std::optional<Value> readRoot(QByteArrayView bytes, QString *errorString)
{
    using vellora::keyed::ArchiveReader;
    using vellora::keyed::Place;
    // Uses the same options as every other unarchiving of archive contents, so the program's own
    // class names are accepted.
    const std::unique_ptr<ArchiveReader> reader =
        ArchiveReader::open(bytes, archiveUnarchiveOptions(), errorString);
    if (!reader)
        return std::nullopt;
    vellora::keyed::ValueUnarchiver &values = reader->values();
    // Copies the unarchiver's message into errorString; std::nullopt converts to the
    // optional<Value> result at each return.
    const auto failed = [&] {
        fail(errorString, values.error());
        return std::nullopt;
    };
    std::optional<Value> root;
    // Each top-level entry is decoded, so a malformed one fails the read even when its value is
    // dropped. Only a root that refers to a nonzero UID takes the walking path below; any other
    // root is decoded like the rest.
    for (const auto &[key, stored] : reader->top()) {
        if (key != vellora::keyed::RootKey || stored.type() != vellora::plist::Type::Uid ||
            stored.toUid() == 0) {
            Value decoded;
            if (!values.decodeField(stored, Place{0, key}, 1, decoded))
                return failed();
            if (key == vellora::keyed::RootKey)
                root = decoded;
            continue;
        }
        QList<Entry> entries;
        bool isDictionary = false;
        // The callback runs once per key of the root object, and isDictionary reports whether that
        // object was a dictionary.
        const bool walked = reader->walkDictionary(
            stored.toUid(), Place{0, key}, 1, isDictionary,
            [&](const QString &name, const vellora::plist::Value &value, Place place) {
                ArchiveReader::Object data;
                // companyData is kept in place only when it refers to a valid nonzero entry that
                // holds Data. fromRawData makes the QByteArray point into bytes, which must
                // outlive it. Anything else is decoded normally, and the kind check in
                // decodeDatabaseFileInPlace decides its fate.
                if (name == u"companyData" && value.toUid() != 0 && value.toUid() < reader->entryCount() &&
                    reader->entry(quint32(value.toUid()), data) && data.type == vellora::plist::Type::Data) {
                    const QByteArrayView view = reader->table().data(data);
                    entries.append({name, Value::data(QByteArray::fromRawData(view.data(), view.size()))});
                    return true;
                }
                Value decoded;
                // An error left by an earlier field stops the walk. Depth 2 because these values
                // lie one level inside the root.
                if (!values.error().isEmpty() || !values.decodeField(value, place, 2, decoded))
                    return false;
                entries.append({name, std::move(decoded)});
                return true;
            },
            // The settings object lies inside.
            true);
        if (!walked)
            return failed();
        // Anything but a dictionary is refused by the caller; what it is does not matter.
        root = isDictionary ? Value::dictionary(std::move(entries), Mutability::Mutable) : Value::null();
    }
    // Reached when the top level holds no root key at all.
    if (!root) {
        fail(errorString, u"the keyed archive has no \"root\" object"_s);
        return std::nullopt;
    }
    return root;
}

} // namespace

// Only customClasses is set; every other option keeps its default.
vellora::keyed::UnarchiveOptions archiveUnarchiveOptions()
{
    vellora::keyed::UnarchiveOptions options;
    options.customClasses = archivedClassNames();
    return options;
}

// Flags are written as booleans, although reading also accepts numbers. host and sealMismatches
// are written only when present, while companyData is always written, even when empty.
QByteArray encodeDatabaseFile(const DatabaseFile &database, QString *errorString)
{
    QList<Entry> entries{
        {u"db_version"_s, Value::float32(database.dbVersion)},
        {u"db_kind"_s, Value::integer(database.dbKind)},
        {u"isInitialDataCreated"_s, Value::boolean(database.isInitialDataCreated)},
        {u"isAlreadyOpen"_s, Value::boolean(database.isAlreadyOpen)},
    };
    if (database.host)
        entries.append({u"host"_s, Value::string(*database.host)});
    entries.append({u"companyData"_s, Value::data(database.companyData)});
    entries.append({u"companyString"_s, Value::string(database.companyString)});
    entries.append({u"preferences"_s, database.preferences});
    entries.append({u"indexDictionary"_s, database.indexDictionary});
    if (!database.sealMismatches.isEmpty())
        entries.append({sealMismatchesKey.toString(), sealMismatchesValue(database.sealMismatches)});
    return vellora::keyed::archive(Value::dictionary(std::move(entries), Mutability::Mutable), errorString);
}

std::optional<DatabaseFile> decodeDatabaseFileInPlace(QByteArrayView bytes, QString *errorString)
{
    QString error;
    // The reader's message is kept and used as the detail of the prefixed error below.
    std::optional<Value> root = readRoot(bytes, &error);
    if (!root) {
        fail(errorString, u"the database file is not readable: "_s + error);
        return std::nullopt;
    }
    if (root->type() != Value::Type::Dictionary) {
        fail(errorString, u"the database file holds no dictionary"_s);
        return std::nullopt;
    }

    DatabaseFile database;
    // The same error string serves every check below. All keys are examined before failing, and a
    // wrong-kind message takes precedence over the missing-companyData message further down.
    error.clear();
    if (const Value *version = entry(*root, u"db_version", Value::Type::Number, &error))
        database.dbVersion = versionOf(*version);
    if (const Value *kind = entry(*root, u"db_kind", Value::Type::Number, &error))
        database.dbKind = integerOf(*kind);
    // Any nonzero number, for example 2, reads as true.
    if (const Value *created = entry(*root, u"isInitialDataCreated", Value::Type::Number, &error))
        database.isInitialDataCreated = numberOf(*created) != 0.0;
    if (const Value *open = entry(*root, u"isAlreadyOpen", Value::Type::Number, &error))
        database.isAlreadyOpen = numberOf(*open) != 0.0;
    if (const Value *host = entry(*root, u"host", Value::Type::String, &error))
        database.host = host->toString();
    // Looked up here but checked only after all the kind errors, so a companyData of the wrong
    // kind reports as that kind error.
    const Value *companyData = entry(*root, u"companyData", Value::Type::Data, &error);
    if (const Value *seal = entry(*root, u"companyString", Value::Type::String, &error))
        database.companyString = seal->toString();
    if (const Value *preferences = entry(*root, u"preferences", Value::Type::Object, &error))
        database.preferences = *preferences;
    if (const Value *selection = entry(*root, u"indexDictionary", Value::Type::Dictionary, &error))
        database.indexDictionary = *selection;
    // A readable array replaces the empty default; an unreadable one sets the error and fails the
    // whole decode.
    if (const Value *mismatches = entry(*root, sealMismatchesKey, Value::Type::Array, &error)) {
        std::optional<QList<SealMismatch>> read = sealMismatchesOf(*mismatches);
        if (read)
            database.sealMismatches = std::move(*read);
        else
            error = u"the database entry \u201c%1\u201d holds an entry without date or host"_s.arg(
                sealMismatchesKey);
    }
    if (!error.isEmpty()) {
        fail(errorString, error);
        return std::nullopt;
    }
    if (!companyData) {
        fail(errorString, u"the database file holds no archive contents"_s);
        return std::nullopt;
    }
    // Still refers into bytes when the decode was done in place.
    database.companyData = companyData->toData();
    return database;
}

std::optional<DatabaseFile> decodeDatabaseFile(QByteArrayView bytes, QString *errorString)
{
    std::optional<DatabaseFile> database = decodeDatabaseFileInPlace(bytes, errorString);
    // Constructing from a pointer and size copies the bytes, so the result no longer depends on
    // the caller's buffer.
    if (database)
        database->companyData = QByteArray(database->companyData.constData(), database->companyData.size());
    return database;
}
