#include "model/packageentry.h"
#include "model/storedentry.h"
#include "platform/plist/bplistfileimage.h"
#include "values/md5.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Streams the entry of `source` into a new file and answers its bytes.
QByteArray streamedEntry(const QString &source, const QString &target, const QByteArray &quickLook,
                         const std::optional<QByteArray> &icon, QString *digest, QString *error)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !out.open(QIODevice::WriteOnly))
        return {};
    if (!writePackageEntry(in.handle(), quickLook, icon, out.handle(), digest, error))
        return {};
    out.close();
    return readFile(target);
}

void putBigEndian(QByteArray &bytes, qsizetype at, quint64 value, int width)
{
    for (int b = width; b-- > 0; value >>= 8)
        bytes[at + b] = char(value);
}

} // namespace

class TestPackageEntryStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The streamed entry is byte for byte the one built in memory, whatever widths the size
    // of the file asks for in counts and offsets.
    void streamedEntryEqualsTheEncodedOne_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("empty file") << qsizetype(0) << true;
        QTest::newRow("count in the marker") << qsizetype(14) << true;
        QTest::newRow("count in a one-byte integer") << qsizetype(15) << false;
        QTest::newRow("two-byte offsets") << qsizetype(300) << true;
        QTest::newRow("four-byte count and offsets") << qsizetype(70'000) << true;
        QTest::newRow("beyond a megabyte chunk") << qsizetype(3 << 20) << false;
    }

    void streamedEntryEqualsTheEncodedOne()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, withIcon);
        QTemporaryDir dir;
        const QByteArray data = patterned(size);
        const QByteArray preview = "\x89PNG preview";
        const std::optional<QByteArray> icon =
            withIcon ? std::optional<QByteArray>("\x89PNG icon") : std::nullopt;
        QVERIFY(writeFile(dir.filePath(u"source"_s), data));
        QString digest;
        QString error;
        const QByteArray streamed = streamedEntry(dir.filePath(u"source"_s), dir.filePath(u"entry"_s),
                                                  preview, icon, &digest, &error);
        QVERIFY2(!streamed.isEmpty(), qPrintable(error));
        QCOMPARE(streamed, encodePackageEntry({data, preview, icon}));
        QCOMPARE(digest, md5String(data));

        // Read back from disk without loading it, the values are where the layout says.
        const std::unique_ptr<StoredEntry> entry = StoredEntry::open(dir.path(), u"Files/ID/entry"_s);
        QVERIFY(!entry);
        QVERIFY(writeFile(dir.filePath(u"Files/ID/entry"_s), streamed));
        const std::unique_ptr<StoredEntry> stored = StoredEntry::open(dir.path(), u"Files/ID/entry"_s);
        QVERIFY(stored);
        QCOMPARE(stored->dataDigest(), std::optional<QString>(md5String(data)));
        QCOMPARE(stored->read(stored->layout().data, quint64(size)), std::optional<QByteArray>(data));
        QVERIFY(stored->layout().quickLook);
        QCOMPARE(stored->read(*stored->layout().quickLook, 1024), std::optional<QByteArray>(preview));
        QCOMPARE(stored->layout().fileIcon.has_value(), withIcon);
    }

    // The source must keep its size while it is read: a file that grows or shrinks meanwhile is
    // refused, never stored cut or torn. Files of /proc say they are empty and then give bytes (a
    // file growing as it is read); files of /sys say a page and give less (one shrinking).
    void sourceChangingSizeIsRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        QTest::newRow("grows") << u"/proc/self/status"_s << u"grew"_s;
        QTest::newRow("shrinks") << u"/sys/kernel/mm/transparent_hugepage/enabled"_s << u"shorter"_s;
    }

    void sourceChangingSizeIsRefused()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            QSKIP("this system has no such file");
        QFile out(dir.filePath(u"entry"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY(!writePackageEntry(in.handle(), "png", std::nullopt, out.handle(), nullptr, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // A damaged entry is refused with a reason and without reserving what it claims.
    void damagedEntriesAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data length of 2^62 bytes") << u"length"_s << u"runs into the offset table"_s;
        QTest::newRow("offset table entry beyond the file") << u"offset"_s << u"outside the object area"_s;
        QTest::newRow("offset table placed beyond the file") << u"table"_s << u"does not fit the file size"_s;
        QTest::newRow("millions of objects claimed") << u"count"_s << u"does not fit the file size"_s;
        QTest::newRow("root holds no data") << u"nodata"_s << u"no file bytes"_s;
        QTest::newRow("truncated") << u"truncated"_s << u"too short"_s;
    }

    void damagedEntriesAreRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QByteArray data = patterned(100'000);
        QByteArray entry = encodePackageEntry({data, "preview", QByteArray("icon")});
        const std::optional<PackageEntryLayout> layout = locatePackageEntry(entry);
        QVERIFY(layout);
        const qsizetype trailer = entry.size() - 32;
        const int offsetSize = entry[trailer + 6];
        quint64 table = 0;
        for (int i = 0; i < 8; ++i)
            table = (table << 8) | uchar(entry[trailer + 24 + i]);
        if (damage == u"length") {
            // The data object's count: marker 0x4F, then an integer of four bytes.
            const qsizetype countAt = qsizetype(layout->data.offset) - 5;
            QCOMPARE(uchar(entry[countAt]), uchar(0x12));
            entry[countAt] = char(0x13);
            entry.insert(countAt + 1, 4, '\0');
            putBigEndian(entry, countAt + 1, quint64(1) << 62, 8);
            entry.remove(qsizetype(layout->data.offset) + 4, 4);
        } else if (damage == u"offset") {
            putBigEndian(entry, qsizetype(table) + offsetSize, quint64(entry.size()) * 4, offsetSize);
        } else if (damage == u"table") {
            putBigEndian(entry, trailer + 24, quint64(1) << 40, 8);
        } else if (damage == u"count") {
            putBigEndian(entry, trailer + 8, 50'000'000, 8);
        } else if (damage == u"nodata") {
            entry = encodePackageEntry({QByteArray(), "preview", std::nullopt});
            entry.replace("data", "date");
        } else if (damage == u"truncated") {
            entry.truncate(20);
        }
        QVERIFY(writeFile(dir.filePath(u"Files/ID/entry"_s), entry));
        RecordFileError error;
        QVERIFY(!StoredEntry::open(dir.path(), u"Files/ID/entry"_s, &error));
        QCOMPARE(error.kind, RecordFileError::Kind::NotAnEntry);
        QVERIFY2(error.message.contains(reason), qPrintable(error.message));
        // The reader of whole entries refuses it alike.
        QVERIFY(!decodePackageEntry(entry));
    }

    // Only the structure of a large entry is read in: its data stays on disk.
    void largeDataIsLeftOnDisk()
    {
        QTemporaryDir dir;
        const QByteArray entry = encodePackageEntry({patterned(1 << 20), "preview", std::nullopt});
        QVERIFY(writeFile(dir.filePath(u"entry"_s), entry));
        QFile file(dir.filePath(u"entry"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        const std::unique_ptr<vellora::plist::BinaryFileImage> image =
            vellora::plist::BinaryFileImage::read(file.handle(), &error);
        QVERIFY2(image, qPrintable(error));
        const std::optional<PackageEntryLayout> layout = locatePackageEntry(image->bytes(), &error);
        QVERIFY2(layout, qPrintable(error));
        // Past the few bytes read with the object's header.
        const QByteArrayView inImage =
            image->bytes().sliced(qsizetype(layout->data.offset) + 16, (1 << 20) - 16);
        QVERIFY(std::all_of(inImage.begin(), inImage.end(), [](char c) { return c == 0; }));
        // Everything else is the file's own bytes.
        QCOMPARE(image->bytes().first(qsizetype(layout->data.offset)),
                 QByteArrayView(entry).first(qsizetype(layout->data.offset)));
    }
};

QTEST_GUILESS_MAIN(TestPackageEntryStream)
#include "tst_packageentrystream.moc"
