#include "recordsfixture.h"

#include "manage/documentsmodel.h"
#include "manage/recordimagecache.h"
#include "platform/preview/fittedread.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSize = 32;

QByteArray pngOf(const QColor &color)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture the list should show: the stored preview, fitted.
QImage fittedPreview(const VelloraDocument &record)
{
    const std::optional<QByteArray> preview = record.storedPreview();
    if (!preview)
        return {};
    QBuffer buffer;
    buffer.setData(*preview);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return vellora::preview::readFitted(reader, iconSize, vellora::preview::Enlarge::No);
}

QImage pictureInRow(const DocumentsModel &model, int row)
{
    return model.data(model.index(row, DocumentsModel::IconColumn), Qt::DecorationRole).value<QImage>();
}

} // namespace

class TestRecordImageCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A screen of rows is painted with every package entry altered beyond reading: the pictures
    // come from the previews beside them (an entry's own pictures, or its verdict, would show
    // otherwise), so painting never needs an entry. Painted again with the previews gone
    // too, the rows keep their pictures from the cache.
    void paintingReadsNoPackageEntry()
    {
        RecordsFixture fixture;
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        for (int number = 0; number < 30; ++number) {
            const bool picture = number % 3 == 0;
            QVERIFY(fixture.addRecord(picture ? u"picture%1.png"_s.arg(number) : u"text%1.txt"_s.arg(number),
                                      picture ? pngOf(colors.at(number % 9 / 3)) : QByteArray("text")));
        }
        RecordImageCache images(iconSize);
        DocumentsModel model(fixture.mainView, &images);
        model.setGroup(fixture.group);
        QList<QImage> expected;
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto record = model.objectAt(row);
            expected.append(fittedPreview(*record));
            QVERIFY(!expected.constLast().isNull());
            QVERIFY(RecordsFixture::alterStoredFile(*record));
        }

        for (int row = 0; row < model.rowCount(); ++row) {
            const QImage shown = pictureInRow(model, row);
            QCOMPARE(shown, expected.at(row));
            QVERIFY(shown.width() <= iconSize && shown.height() <= iconSize);
        }
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(QFile::remove(model.objectAt(row)->imageURL()));
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(pictureInRow(model, row), expected.at(row));
    }

    // Without a readable preview the type's icon stands in; a picture beyond the budget is shown
    // but not kept; a forgotten record's picture is read again.
    void fallbacksAndBudget()
    {
        RecordsFixture fixture;
        const auto record = fixture.addRecord(u"picture.png"_s, pngOf(Qt::red));
        const auto other = fixture.addRecord(u"other.png"_s, pngOf(Qt::blue));
        QVERIFY(record && other);
        RecordImageCache tiny(iconSize, 1);
        const QImage first = tiny.image(*record);
        QCOMPARE(first, fittedPreview(*record));

        QVERIFY(QFile::remove(record->imageURL()));
        const QImage standIn = tiny.image(*record);
        QVERIFY(!standIn.isNull());
        QVERIFY(standIn != first);

        RecordImageCache kept(iconSize);
        const QImage preview = kept.image(*other);
        QVERIFY(QFile::remove(other->imageURL()));
        QCOMPARE(kept.image(*other), preview);
        kept.forget(other->uniqueID());
        QVERIFY(kept.image(*other) != preview);
    }
};

QTEST_MAIN(TestRecordImageCache)
#include "tst_recordimagecache.moc"
