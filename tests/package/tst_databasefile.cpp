/*
 * Tests that a DatabaseFile survives encodeDatabaseFile and decodeDatabaseFile. Some tests also
 * unarchive the bytes directly with vellora::keyed::unarchive to check the stored layout: the
 * shape of sealMismatches, db_version as a 32-bit float, and no host entry when host is unset.
 * Other tests check that decodeDatabaseFileInPlace leaves companyData inside the input buffer
 * while decodeDatabaseFile copies it, how numbers outside a field's range are narrowed, and the
 * exact error text for each malformed root. The error out-parameter may be null, and several tests
 * pass nullptr.
 */
#include "package/databasefile.h"
#include "platform/keyed/keyedarchiver.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using vellora::keyed::Value;

class TestDatabaseFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every field gets a value other than its default, so a field that the encoder drops or the
    // decoder ignores shows up as a mismatch. sealMismatches is left empty and must come back
    // empty.
    void roundTripKeepsEveryEntry()
    {
        DatabaseFile database;
        database.dbVersion = 1.0f;
        database.isInitialDataCreated = true;
        database.isAlreadyOpen = true;
        database.host = u"buero-pc (Erika Mustermann)"_s;
        database.companyData = "sealed bytes";
        database.companyString = u"0123456789abcdef0123456789abcdef"_s;
        database.preferences =
            Value::object({u"VelloraPreferences"_s, u"VelloraDatabaseObject"_s, u"NSObject"_s},
                          {{u"autoSaveBOOL"_s, Value::boolean(true)}});
        database.indexDictionary = Value::dictionary({{u"groupsSelection"_s, Value::integer(2)}});
        QString error;
        const QByteArray bytes = encodeDatabaseFile(database, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const std::optional<DatabaseFile> read = decodeDatabaseFile(bytes, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->dbVersion, 1.0f);
        QVERIFY(read->isInitialDataCreated);
        QVERIFY(read->isAlreadyOpen);
        QCOMPARE(read->host, database.host);
        QCOMPARE(read->companyData, database.companyData);
        QCOMPARE(read->companyString, database.companyString);
        QVERIFY(read->preferences == database.preferences);
        QVERIFY(read->indexDictionary == database.indexDictionary);
        QVERIFY(read->sealMismatches.isEmpty());
    }

    // The evidence of a broken seal is one more entry of the dictionary, made of plain values, so
    // that a reader that knows only the other entries reads the file as before.
    void sealMismatchesAreAnEntryOfTheirOwn()
    {
        DatabaseFile database;
        database.companyData = "sealed bytes";
        // The fractional half second in the first date shows that dates keep their sub-second part
        // through the round trip.
        database.sealMismatches = {{Date(787000000.5), u"buero-pc (Erika Mustermann)"_s},
                                   {Date(788000000.0), u"empfang (Max Muster)"_s}};
        const QByteArray bytes = encodeDatabaseFile(database, nullptr);
        const std::optional<DatabaseFile> read = decodeDatabaseFile(bytes, nullptr);
        QVERIFY(read);
        QCOMPARE(read->sealMismatches, database.sealMismatches);

        // Reading the bytes without decodeDatabaseFile shows the stored form: an array of
        // dictionaries keyed "date" and "host", with companyData stored beside it unchanged.
        const std::optional<Value> root = vellora::keyed::unarchive(bytes, archiveUnarchiveOptions());
        QVERIFY(root);
        const Value *stored = root->value(u"sealMismatches");
        QVERIFY(stored);
        QCOMPARE(stored->elements().size(), 2);
        QCOMPARE(stored->elements().at(1).value(u"date")->toDate(), 788000000.0);
        QCOMPARE(stored->elements().at(1).value(u"host")->toString(), u"empfang (Max Muster)"_s);
        QCOMPARE(root->value(u"companyData")->toData(), database.companyData);
    }

    // The sealed archive is read where it lies, or copied out of the bytes, as asked.
    void sealedBytesInPlaceOrCopied()
    {
        DatabaseFile database;
        // A 100000-byte payload, so that a copy and a view of the input are told apart by address.
        database.companyData = QByteArray(100000, 'k');
        const QByteArray bytes = encodeDatabaseFile(database, nullptr);
        // True when part's data lies wholly inside the encoded buffer, that is, when it shares
        // that storage instead of owning a copy.
        const auto within = [&bytes](const QByteArray &part) {
            return part.constData() >= bytes.constData() &&
                   part.constData() + part.size() <= bytes.constData() + bytes.size();
        };
        QString error;
        const std::optional<DatabaseFile> inPlace = decodeDatabaseFileInPlace(bytes, &error);
        QVERIFY2(inPlace, qPrintable(error));
        QCOMPARE(inPlace->companyData, database.companyData);
        QVERIFY(within(inPlace->companyData));
        const std::optional<DatabaseFile> copied = decodeDatabaseFile(bytes, &error);
        QVERIFY2(copied, qPrintable(error));
        QCOMPARE(copied->companyData, database.companyData);
        QVERIFY(!within(copied->companyData));
    }

    void versionIsStoredAsSinglePrecision()
    {
        DatabaseFile database;
        database.dbVersion = 1.0f;
        database.companyData = "x";
        const std::optional<Value> root =
            vellora::keyed::unarchive(encodeDatabaseFile(database, nullptr), archiveUnarchiveOptions());
        QVERIFY(root);
        // host was never set, so no "host" entry is written at all. It is not written as an empty
        // string.
        QVERIFY(root->value(u"db_version")->scalar().isFloat32());
        QVERIFY(!root->value(u"host"));
    }

    void numbersBeyondTheirRange()
    {
        // The raw dictionary bypasses encodeDatabaseFile so that values the encoder would never
        // write reach the decoder. 9.3e18 is beyond the signed 64-bit range (about 9.22e18) and is
        // read as dbKind 0 without failing. 1e300 is beyond float range and becomes infinity.
        const QByteArray bytes =
            vellora::keyed::archive(Value::dictionary({{u"db_version"_s, Value::real(1e300)},
                                                       {u"db_kind"_s, Value::real(9.3e18)},
                                                       {u"companyData"_s, Value::data("x")}}));
        const std::optional<DatabaseFile> database = decodeDatabaseFile(bytes, nullptr);
        QVERIFY(database);
        QCOMPARE(database->dbKind, 0);
        QVERIFY(std::isinf(database->dbVersion));
    }

    // Each row's root is archived as it stands and must be refused with exactly this text. Only
    // the row without companyData leaves it out, so the other rows reach the later checks of each
    // entry's kind.
    void malformedDatabases_data()
    {
        QTest::addColumn<Value>("root");
        QTest::addColumn<QString>("error");

        QTest::newRow("no dictionary")
            << Value::string(u"db"_s) << u"the database file holds no dictionary"_s;
        QTest::newRow("no sealed contents") << Value::dictionary({{u"db_version"_s, Value::real(1.0)}})
                                            << u"the database file holds no archive contents"_s;
        QTest::newRow("text for the sealed contents")
            << Value::dictionary({{u"companyData"_s, Value::string(u"x"_s)}})
            << u"the database entry \u201ccompanyData\u201d has the wrong kind of value"_s;
        QTest::newRow("number for the host")
            << Value::dictionary({{u"host"_s, Value::integer(1)}, {u"companyData"_s, Value::data("x")}})
            << u"the database entry \u201chost\u201d has the wrong kind of value"_s;
        QTest::newRow("seal mismatches no list")
            << Value::dictionary(
                   {{u"sealMismatches"_s, Value::string(u"x"_s)}, {u"companyData"_s, Value::data("x")}})
            << u"the database entry \u201csealMismatches\u201d has the wrong kind of value"_s;
        // The mismatch entry has a date but no host, which counts as malformed even though the
        // outer value is a proper array.
        QTest::newRow("seal mismatch without host")
            << Value::dictionary(
                   {{u"sealMismatches"_s, Value::array({Value::dictionary({{u"date"_s, Value::date(1.0)}})})},
                    {u"companyData"_s, Value::data("x")}})
            << u"the database entry \u201csealMismatches\u201d holds an entry without date or host"_s;
    }

    void malformedDatabases()
    {
        QFETCH(Value, root);
        QFETCH(QString, error);
        QString actual;
        // The decode must return an empty optional and also fill actual, because the text is
        // compared next.
        QVERIFY(!decodeDatabaseFile(vellora::keyed::archive(root), &actual));
        QCOMPARE(actual, error);
    }
};

// Runs the tests under a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
