// Reads and writes a binary property list shaped like a keyed archive of 100,000 records
// (about two million table objects) and compares with Python's plistlib on the same file.
#include "platform/plist/plistio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace vellora::plist;
using namespace Qt::StringLiterals;

namespace {

// Builds a keyed-archive-shaped value of Records records and writes it as a binary property list
// to a temporary file. It then times reading those bytes back and writing the read value again,
// keeping the best of Rounds runs for each. The read value must equal the built one, and the
// rewritten bytes must equal the first bytes. A python3 script named by VELLORA_PLISTLIB_REFERENCE
// then times plistlib on the same file and reports its times as "load" and "dump" lines, which are
// printed beside ours as ratios. Any failed step ends the program with exit code 1.
constexpr int Records = 100000;
constexpr int Rounds = 2;

// A UID value holds an index into the $objects array, so each caller derives it from
// objects.size() just before or just after an append.
Value uid(quint64 index)
{
    return Value::fromUid(index);
}

Value classDictionary(const QString &name, const QStringList &chain)
{
    Array classes;
    for (const QString &c : chain)
        classes.append(Value::fromString(c));
    Dictionary d;
    d.insert(u"$classname"_s, Value::fromString(name));
    d.insert(u"$classes"_s, Value::fromArray(classes));
    return Value::fromDictionary(d);
}

// Keyed-archive layout: every record is an object dictionary whose fields point by UID to
// strings, dates and arrays elsewhere in $objects; scalars are stored inline.
Value buildArchive()
{
    Array objects;
    objects.append(Value::fromString(u"$null"_s));
    // Each index is taken as the size before the append, so with "$null" at 0 the record, date and
    // array classes land at 1, 2 and 3.
    const quint64 recordClass = quint64(objects.size());
    objects.append(classDictionary(u"VelloraRecord"_s, {u"VelloraRecord"_s, u"NSObject"_s}));
    const quint64 dateClass = quint64(objects.size());
    objects.append(classDictionary(u"NSDate"_s, {u"NSDate"_s, u"NSObject"_s}));
    const quint64 arrayClass = quint64(objects.size());
    objects.append(classDictionary(u"NSArray"_s, {u"NSArray"_s, u"NSObject"_s}));

    Array records;
    for (int i = 0; i < Records; ++i) {
        // Appends v and returns a UID for the new last entry: after the append the size is n, so
        // the index is n - 1.
        auto add = [&objects](Value v) {
            objects.append(std::move(v));
            return uid(quint64(objects.size() - 1));
        };
        auto date = [&](double seconds) {
            Dictionary d;
            d.insert(u"NS.time"_s, Value::fromReal(seconds));
            d.insert(u"$class"_s, uid(dateClass));
            return add(Value::fromDictionary(d));
        };
        Dictionary record;
        record.insert(u"$class"_s, uid(recordClass));
        // The record's slot is reserved before its fields are added, so the record comes before
        // the objects it points to. The first record takes index 4, its title and note take 5 and
        // 6, its dates 7 and 8, its tag strings 9 and 10, and its tag array 11. Each record
        // therefore adds eight entries to $objects.
        const Value recordUid = uid(quint64(objects.size()));
        objects.append(Value());
        record.insert(u"title"_s,
                      add(Value::fromString(u"Invoice %1 from supplier %2"_s.arg(i).arg(i % 977))));
        record.insert(u"note"_s, add(Value::fromString(u"Paid by transfer, reference R-%1-ä"_s.arg(i * 7))));
        // Number, amount and published are stored inline in the record rather than as UIDs.
        record.insert(u"number"_s, Value::fromInteger(1000000 + i));
        record.insert(u"amount"_s, Value::fromReal(i * 1.25 + 0.01));
        record.insert(u"created"_s, date(600000000.0 + i * 61.5));
        record.insert(u"modified"_s, date(700000000.0 + i * 17.25));
        Array tags{add(Value::fromString(u"tag-%1"_s.arg(i))),
                   add(Value::fromString(u"folder-%1"_s.arg(i % 5000)))};
        Dictionary tagArray;
        tagArray.insert(u"NS.objects"_s, Value::fromArray(tags));
        tagArray.insert(u"$class"_s, uid(arrayClass));
        record.insert(u"tags"_s, add(Value::fromDictionary(tagArray)));
        record.insert(u"published"_s, Value::fromBool(i % 3 == 0));
        // Replaces the empty placeholder in the reserved slot, whose index the UID gives back.
        objects[qsizetype(recordUid.toUid())] = Value::fromDictionary(record);
        records.append(recordUid);
    }
    Dictionary rootArray;
    rootArray.insert(u"NS.objects"_s, Value::fromArray(records));
    rootArray.insert(u"$class"_s, uid(arrayClass));
    // The root array is appended last, so its index is the final one: with four header entries and
    // eight per record, 4 + 8 * 100000 = 800004.
    const Value rootUid = uid(quint64(objects.size()));
    objects.append(Value::fromDictionary(rootArray));

    Dictionary top;
    top.insert(u"root"_s, rootUid);
    Dictionary archive;
    archive.insert(u"$version"_s, Value::fromInteger(100000));
    archive.insert(u"$archiver"_s, Value::fromString(u"NSKeyedArchiver"_s));
    archive.insert(u"$top"_s, Value::fromDictionary(top));
    archive.insert(u"$objects"_s, Value::fromArray(objects));
    return Value::fromDictionary(archive);
}

// The effects of the last run stay in place, which is how the read and written values survive for
// the checks after each call.
template <typename F> double bestSeconds(F &&action)
{
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        action();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// A binary plist ends in a 32-byte trailer whose last 24 bytes are three 8-byte big-endian fields,
// the object count first. The loop shifts those eight bytes in most significant first.
quint64 objectCount(const QByteArray &bplist)
{
    quint64 count = 0;
    for (int i = 0; i < 8; ++i)
        count = (count << 8) | uchar(bplist[bplist.size() - 24 + i]);
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Value archive = buildArchive();
    const QByteArray bytes = writeBinary(archive);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"archive.bplist"_s));
    // An empty result is taken as writeBinary having failed.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the benchmark file\n");
        return 1;
    }
    file.close();
    std::printf("file: %lld bytes, %llu objects\n", qlonglong(bytes.size()), objectCount(bytes));

    std::optional<Value> read;
    const double readSeconds = bestSeconds([&] { read = readBinary(bytes); });
    if (!read || *read != archive) {
        std::fprintf(stderr, "the file does not read back to the value written\n");
        return 1;
    }
    QByteArray written;
    const double writeSeconds = bestSeconds([&] { written = writeBinary(*read); });
    // The bytes must match exactly, not just the values they decode to.
    if (written != bytes) {
        std::fprintf(stderr, "writing the value read back gives other bytes\n");
        return 1;
    }

    QProcess python;
    python.start(u"python3"_s,
                 {QStringLiteral(VELLORA_PLISTLIB_REFERENCE), file.fileName(), QString::number(Rounds)});
    // waitForFinished(-1) waits with no time limit.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    double pythonLoad = 0;
    double pythonDump = 0;
    // Lines other than "load X" and "dump X" are ignored. If a key appears more than once, the
    // last value wins.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields[0] == "load")
            pythonLoad = fields[1].toDouble();
        else if (fields.size() == 2 && fields[0] == "dump")
            pythonDump = fields[1].toDouble();
    }
    // A line that never appeared leaves its time at zero, which is caught here before it can be
    // used as a divisor.
    if (pythonLoad <= 0 || pythonDump <= 0) {
        std::fprintf(stderr, "no timings from python3\n");
        return 1;
    }

    std::printf("read:  ours %.3f s, plistlib.loads %.3f s\n", readSeconds, pythonLoad);
    std::printf("write: ours %.3f s, plistlib.dumps %.3f s\n", writeSeconds, pythonDump);
    std::printf("plist-write: ratio %.3f (target <= 0.20)\n", writeSeconds / pythonDump);
    std::printf("plist-read: ratio %.3f (target <= 0.33)\n", readSeconds / pythonLoad);
    return 0;
}
