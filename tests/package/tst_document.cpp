/*
 * Drives Document through whole lifecycles against package folders in a temporary directory.
 * Covered are creating a new archive when the window loads, the first save that writes
 * Vellora.vlrdb and one Files folder per record, and reopening with checks of the open marker,
 * host, version, seal and record identifiers. Also covered are closing, periodic saving, change
 * counting, selection restore and menu validation. FakeUi is passed as the window layer: tests
 * read back the alerts, selections, edited mark and terminations it records, and set its alert
 * answer, key-window flag and selected rows. The helpers build groups and records in memory or
 * rewrite the stored database file directly, so a test can alter or damage an archive between a
 * save and the next open.
 */
#include "databaseedit.h"
#include "fakeui.h"

#include "localize/localizedstring.h"
#include "model/containerdata.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/databasefile.h"
#include "package/document.h"
#include "package/packageformat.h"
#include "package/sealsalt.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/system/hostidentity.h"
#include "values/md5.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace {

// Converted once to the QString form that readFromURL expects as the document type.
const QString typeName = QString(packageformat::typeName);

// A record with its folder in the package image, as an import leaves it.
std::shared_ptr<VelloraDocument> addRecord(Document &document, const std::shared_ptr<VelloraGroup> &group,
                                           const QString &name, const QByteArray &bytes, const QString &kind)
{
    // The record's path is Files/<uniqueID>/<name>, with its icon path beside it. Its string is
    // the salted MD5 of the bytes under the document's own salt; the reopen test checks
    // isFileCorrupted, which depends on that digest matching the stored entry.
    auto record = VelloraDocument::create();
    record->setName(name);
    record->setTitle(name);
    record->setFileKind(kind);
    record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
    record->setIconPath(record->path() + u".png"_s);
    record->setString(saltedMd5String(bytes, document.sealSalt()));
    auto folder = FileWrapper::directory();
    // Returns nullptr if either child cannot be added, before the record is linked to any group,
    // so a failed record leaves the groups untouched.
    if (!folder->addChild(name, FileWrapper::regularFile(encodePackageEntry({bytes, "png", {}}))) ||
        !folder->addChild(name + u".png"_s, FileWrapper::regularFile("png")))
        return nullptr;
    document.checkForFilesWrapper();
    if (!document.filesFileWrapper()->addChild(record->uniqueID(), folder))
        return nullptr;
    // Parent and group membership are both set. setDocuments receives a new list with the record
    // appended rather than an in-place change.
    record->setParent(group.get());
    group->setDocuments(group->documents() << record);
    return record;
}

std::shared_ptr<VelloraGroup> addGroup(Document &document, const QString &title)
{
    // Linked to the container in the same two ways as a record is to its group: by parent pointer
    // and by a replaced list.
    auto group = VelloraGroup::create();
    group->setGroupTitle(title);
    group->setParent(document.container().get());
    document.container()->setGroups(document.container()->groups() << group);
    return group;
}

// Rewrites the stored database file without the entry `key`, as a property-list editor would.
bool removeDatabaseEntry(const QString &packagePath, const QString &key)
{
    // Works on the keyed dictionary rather than on DatabaseFile, so it can remove an entry
    // completely, which encodeDatabaseFile would not do for a field it always writes. The file is
    // closed after reading and opened again with Truncate. Any failure to read, unarchive, archive
    // or write fully returns false.
    QFile file(packagePath + u"/Vellora.vlrdb"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<vellora::keyed::Value> root =
        vellora::keyed::unarchive(file.readAll(), archiveUnarchiveOptions());
    file.close();
    if (!root)
        return false;
    QList<vellora::keyed::Entry> entries = root->entries();
    entries.removeIf([&key](const vellora::keyed::Entry &entry) { return entry.first == key; });
    const QByteArray bytes = vellora::keyed::archive(vellora::keyed::Value::dictionary(entries));
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Changes the sealed container in the stored database file; the seal is made anew when asked.
bool editContainer(const QString &packagePath, const std::function<void(VelloraContainer &)> &edit,
                   bool reseal)
{
    bool edited = false;
    // If companyData does not unarchive, the lambda leaves the database unchanged and edited stays
    // false. The helper then returns false even though editDatabase wrote the file back.
    const bool written = editDatabase(packagePath, [&](DatabaseFile &database) {
        const std::shared_ptr<VelloraContainer> container =
            unarchiveContainerData(database.companyData, nullptr);
        if (!container)
            return;
        edit(*container);
        database.companyData = archiveContainerData(*container, nullptr);
        // Without reseal, companyString keeps the old digest while companyData changes.
        // brokenSealIsToldAndKept relies on this to produce a seal mismatch.
        if (reseal)
            database.companyString = saltedMd5String(database.companyData, sealSalt());
        edited = true;
    });
    return written && edited;
}

// Gives nullopt when the file cannot be opened or does not decode.
std::optional<DatabaseFile> storedDatabase(const QString &packagePath)
{
    QFile file(packagePath + u"/Vellora.vlrdb"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeDatabaseFile(file.readAll(), nullptr);
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Each test passes its own name, with the data tag appended for data-driven rows, so packages
    // in the shared temporary directory never overwrite each other.
    QString packagePath(const QString &name) const { return m_dir.filePath(name + u".vlrdoc"_s); }

    // A saved archive with groups A (records 1, 2) and B (record 3), closed regularly.
    QString savedArchive(const QString &name)
    {
        // The error is only logged and the path is returned anyway. A failed save then shows up in
        // the caller's checks on the package.
        FakeUi ui;
        Document document;
        document.windowControllerDidLoadNib(&ui);
        const auto a = addGroup(document, u"A"_s);
        const auto b = addGroup(document, u"B"_s);
        addRecord(document, a, u"one"_s, "1111", u"PDF"_s);
        addRecord(document, a, u"two"_s, "2222", u"PDF"_s);
        addRecord(document, b, u"three"_s, "3333", u"JPEG"_s);
        QString error;
        const QString path = packagePath(name);
        if (!document.saveToURL(path, &error))
            qWarning() << error;
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every delay of the controller a thousand times shorter.
        qputenv("VELLORA_TIME_SCALE", "0.001");
        // The temporary directory holds every package written by this test class.
        QVERIFY(m_dir.isValid());
    }

    // Loading the window is what creates the initial data of an archive that was never read from
    // disk.
    void newArchiveAfterWindowSetUp()
    {
        FakeUi ui;
        Document document;
        document.windowControllerDidLoadNib(&ui);
        QVERIFY(document.isInitialDataCreated());
        QVERIFY(document.isDataLoaded());
        QCOMPARE(document.container()->containerTitle(), localizedString(u"NEW_CONTAINER_TITLE"_s));
        QVERIFY(document.allGroups().isEmpty());
        QVERIFY(document.container()->logEntries().isEmpty());
        QVERIFY(document.indexDictionary().entries().isEmpty());
        QVERIFY(!document.preferences()->validationPosssible());
        QVERIFY(document.preferences()->autoSaveBOOL());
        // The new archive gets a seal salt of 43 characters. validationPosssible starts false and
        // is true only after a reopen.
        QCOMPARE(document.sealSalt().size(), 43);
        QCOMPARE(document.preferences()->parent(), &document);
        QVERIFY(document.filesFileWrapper());
    }

    void firstSaveWritesThePackage()
    {
        // Three records give three folders, each holding the encoded entry and its .png icon.
        const QString path = savedArchive(u"first"_s);
        const QStringList folders = QDir(path + u"/Files"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 3);
        for (const QString &folder : folders)
            QCOMPARE(QDir(path + u"/Files/"_s + folder).entryList(QDir::Files).size(), 2);

        const std::optional<DatabaseFile> database = storedDatabase(path);
        QVERIFY(database);
        QCOMPARE(database->dbVersion, 1.0f);
        QVERIFY(database->isInitialDataCreated);
        // A new archive was never opened, so it carries no open marker.
        QVERIFY(!database->isAlreadyOpen);
        QVERIFY(!database->host);
        // The seal is the salted MD5 of the sealed bytes under sealSalt().
        QCOMPARE(database->companyString, saltedMd5String(database->companyData, sealSalt()));
    }

    void reopenedArchiveLinksParentsAndMayBeVerified()
    {
        const QString path = savedArchive(u"reopen"_s);
        FakeUi ui;
        Document document;
        // setUi comes before readFromURL so that any alert raised while reading goes to the
        // FakeUi.
        document.setUi(&ui);
        DocumentError error;
        QVERIFY2(document.readFromURL(path, typeName, &error), qPrintable(error.failureReason));
        QVERIFY(ui.alerts.isEmpty());
        QVERIFY(document.isAlreadyOpen());
        // Reading an archive marks it open under the current host text.
        QCOMPARE(document.host(), currentHostText());
        document.windowControllerDidLoadNib(&ui);
        QVERIFY(document.preferences()->validationPosssible());
        QVERIFY(!document.isDirty()); // the marker change came before the window existed
        const VelloraDocumentList records = document.allDocuments();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0)->title(), u"one"_s);
        QCOMPARE(records.at(2)->title(), u"three"_s);
        for (const auto &record : records) {
            QCOMPARE(record->document(), &document);
            QVERIFY2(!record->isFileCorrupted(), qPrintable(record->title()));
        }
        QCOMPARE(document.itemForID(records.at(2)->uniqueID()), records.at(2));
        // itemForID finds records only; a group's identifier yields null.
        QCOMPARE(document.itemForID(document.allGroups().at(0)->databaseObjectUniqueID()), nullptr);
        // PDF and JPEG are the two distinct kinds among the three records.
        QCOMPARE(document.allFileKinds().size(), 2);
        // A digest recomputed from the loaded data must reproduce the stored seal.
        QCOMPARE(saltedMd5StringFromDigest(document.clientDataDigest(), document.sealSalt()),
                 document.companyString());
    }

    // The first button is Quit_App and the second is Continue. In the "freed" row the document and
    // its FakeUi are destroyed right after the refused read; the termination must still arrive.
    void archiveHeldElsewhere_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("freed");
        QTest::newRow("quit") << AlertFirstButtonReturn << false << false;
        // A window layer frees the refused archive and its window at once; the quit still comes.
        QTest::newRow("quit, refused archive freed") << AlertFirstButtonReturn << false << true;
        QTest::newRow("continue") << AlertSecondButtonReturn << true << false;
    }

    void archiveHeldElsewhere()
    {
        QFETCH(int, answer);
        QFETCH(bool, opens);
        QFETCH(bool, freed);
        const QString path = savedArchive(u"elsewhere-"_s + QString::fromUtf8(QTest::currentDataTag()));
        // Marks the stored archive as open on another host, which is what triggers the warning on
        // the next read.
        QVERIFY(editDatabase(path, [](DatabaseFile &database) {
            database.isAlreadyOpen = true;
            database.host = u"buero-pc (Erika Mustermann)"_s;
        }));
        auto ui = std::make_unique<FakeUi>();
        ui->alertAnswer = answer;
        auto document = std::make_unique<Document>();
        document->setUi(ui.get());
        DocumentError error;
        QCOMPARE(document->readFromURL(path, typeName, &error), opens);
        QCOMPARE(ui->alerts.size(), 1);
        const AlertRequest alert = ui->alerts.constFirst();
        QCOMPARE(alert.title, localizedString(u"Warning!"_s));
        QCOMPARE(alert.text, localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_1"_s) +
                                 u"\"buero-pc (Erika Mustermann)\"\n\n"_s +
                                 localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_2"_s));
        QCOMPARE(alert.buttons,
                 (QStringList{localizedString(u"Quit_App"_s), localizedString(u"Continue\u2026"_s)}));
        // The counter is shared, so its value can still be read after the FakeUi is destroyed in
        // the "freed" row.
        const std::shared_ptr<int> terminations = ui->terminations;
        if (freed) {
            document.reset();
            ui.reset();
        }
        if (opens) {
            QCOMPARE(document->host(), currentHostText());
        } else {
            QCOMPARE(error.description, localizedString(u"Warning!"_s));
            QCOMPARE(error.failureReason, alert.text);
            // The termination arrives later than readFromURL returns, so the check waits on the
            // event loop.
            QTRY_COMPARE(*terminations, 1);
        }
    }

    // The open marker carries this machine's own host text, as a crash would leave it, and the
    // read goes ahead with no alert.
    void sameHostAfterACrashOpensWithoutAQuestion()
    {
        const QString path = savedArchive(u"crash"_s);
        QVERIFY(editDatabase(path, [](DatabaseFile &database) {
            database.isAlreadyOpen = true;
            database.host = currentHostText();
        }));
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        QVERIFY(ui.alerts.isEmpty());
    }

    void refusedArchives_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reason");

        const QString openError = localizedString(u"DOCUMENT_OPEN_ERROR."_s);
        QTest::newRow("newer version")
            << u"version"_s << openError << localizedString(u"APP_VERSION_TOO_OLD_ALERT"_s);
        QTest::newRow("database missing")
            << u"missing"_s << openError << localizedString(u"DOCUMENT_DAMAGED_REASON"_s);
        QTest::newRow("database no keyed archive")
            << u"garbage"_s << openError << localizedString(u"DOCUMENT_DAMAGED_REASON"_s);
        QTest::newRow("sealed bytes no keyed archive")
            << u"contents"_s << openError << localizedString(u"DOCUMENT_DAMAGED_REASON"_s);
        // Deleting one of them would delete the folder the other needs.
        QTest::newRow("two records share an identifier")
            << u"shared identifier"_s << openError << localizedString(u"DOCUMENT_DAMAGED_REASON"_s);
    }

    void refusedArchives()
    {
        QFETCH(QString, damage);
        QFETCH(QString, description);
        QFETCH(QString, reason);
        const QString path = savedArchive(u"refused-"_s + QString::fromUtf8(QTest::currentDataTag()));
        const QString databasePath = path + u"/Vellora.vlrdb"_s;
        // A stored version of 1.5, above the version 1.0 this code writes, is refused as too new
        // for the app.
        if (damage == u"version") {
            QVERIFY(editDatabase(path, [](DatabaseFile &database) { database.dbVersion = 1.5f; }));
        } else if (damage == u"missing") {
            QVERIFY(QFile::remove(databasePath));
        } else if (damage == u"garbage") {
            QFile file(databasePath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Only a header-like prefix is written, so the file exists but does not unarchive.
            file.write("bplist00 but nothing else");
        } else if (damage == u"contents") {
            QVERIFY(editDatabase(path, [](DatabaseFile &database) { database.companyData = "junk"; }));
        } else {
            QVERIFY(editContainer(
                path,
                [](VelloraContainer &container) {
                    const auto first = container.groups().at(0)->documents().at(0);
                    // A record in group B gets the identifier of the first record in A. The
                    // container is resealed, so the duplicate identifier is the only fault the
                    // read can find.
                    container.groups().at(1)->documents().at(0)->setValue(u"uniqueID", first->uniqueID());
                },
                true));
        }
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(!document.readFromURL(path, typeName, &error));
        QCOMPARE(error.description, description);
        // Compared by prefix because the reason may carry more text after it.
        QVERIFY2(error.failureReason.startsWith(reason), qPrintable(error.failureReason));
        QVERIFY(ui.alerts.isEmpty());
        // After a refused read no container is left on the document.
        QVERIFY(!document.container());
    }

    void missingArchiveIsNamedSo()
    {
        const QString path = packagePath(u"nowhere"_s);
        Document document;
        DocumentError error;
        QVERIFY(!document.readFromURL(path, typeName, &error));
        QCOMPARE(error.description, localizedString(u"DOCUMENT_OPEN_ERROR."_s));
        QVERIFY2(error.failureReason.startsWith(localizedString(u"DOCUMENT_NOT_FOUND_REASON"_s)),
                 qPrintable(error.failureReason));
        // With no package at the path, the reason is DOCUMENT_NOT_FOUND_REASON and it names the
        // path.
        QVERIFY(error.failureReason.contains(path));
    }

    // The flag lies outside the seal; without it an archive read from disk must keep what it
    // holds, and the next save must write it back whole.
    void archiveWithoutTheInitialDataFlagKeepsItsContents_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("flag false") << false;
        QTest::newRow("flag missing") << true;
    }

    void archiveWithoutTheInitialDataFlagKeepsItsContents()
    {
        QFETCH(bool, removed);
        const QString path = savedArchive(u"noflag-"_s + QString::fromUtf8(QTest::currentDataTag()));
        if (removed)
            QVERIFY(removeDatabaseEntry(path, u"isInitialDataCreated"_s));
        else
            QVERIFY(
                editDatabase(path, [](DatabaseFile &database) { database.isInitialDataCreated = false; }));
        // Both rows reach the read with the flag false, whether written as false or removed.
        QVERIFY(!storedDatabase(path)->isInitialDataCreated);

        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY2(document.readFromURL(path, typeName, &error), qPrintable(error.failureReason));
        document.windowControllerDidLoadNib(&ui);
        // The archive must not be treated as new: its two groups and three records stay loaded,
        // and the flag is set again.
        QVERIFY(document.isInitialDataCreated());
        QCOMPARE(document.allGroups().size(), 2);
        QCOMPARE(document.allDocuments().size(), 3);
        QVERIFY(document.preferences()->validationPosssible());
        QVERIFY(document.saveToURL(path, nullptr));

        const std::optional<DatabaseFile> database = storedDatabase(path);
        QVERIFY(database->isInitialDataCreated);
        const std::shared_ptr<VelloraContainer> stored =
            unarchiveContainerData(database->companyData, nullptr);
        QVERIFY(stored);
        QCOMPARE(stored->groups().size(), 2);
        QCOMPARE(stored->groups().at(0)->documents().size(), 2);
    }

    // A change outside the program is told before anything is written, and the evidence stays in
    // the archive through every later save, which seals the bytes anew.
    void brokenSealIsToldAndKept()
    {
        const QString path = savedArchive(u"tampered"_s);
        // reseal is false, so the stored seal no longer matches the changed container.
        QVERIFY(editContainer(
            path, [](VelloraContainer &container) { container.groups().at(0)->setGroupTitle(u"Changed"_s); },
            false));
        QFile databaseFile(path + u"/Vellora.vlrdb"_s);
        QVERIFY(databaseFile.open(QIODevice::ReadOnly));
        const QByteArray tampered = databaseFile.readAll();
        databaseFile.close();

        const Date before = Date::now();
        {
            FakeUi ui;
            Document document;
            document.setUi(&ui);
            DocumentError error;
            QVERIFY(document.readFromURL(path, typeName, &error));
            QCOMPARE(ui.alerts.size(), 1);
            QCOMPARE(ui.alerts.constFirst().style, AlertRequest::Style::Warning);
            QCOMPARE(ui.alerts.constFirst().text, localizedString(u"SEAL_MISMATCH_AT_OPENING_ALERT"_s));
            QVERIFY(!document.sealMatchedAtOpening());
            QVERIFY(databaseFile.open(QIODevice::ReadOnly));
            // The file still holds the tampered bytes after the open, so nothing was written while
            // the alert was shown.
            QCOMPARE(databaseFile.readAll(), tampered);
            databaseFile.close();
            document.windowControllerDidLoadNib(&ui);
            // This save reseals the bytes and adds one mismatch entry with the current host and a
            // date between before and the save.
            QVERIFY(document.saveToURL(path, nullptr));
        }
        const std::optional<DatabaseFile> saved = storedDatabase(path);
        QCOMPARE(saved->companyString, saltedMd5String(saved->companyData, sealSalt()));
        QCOMPARE(saved->sealMismatches.size(), 1);
        QCOMPARE(saved->sealMismatches.constFirst().host, currentHostText());
        QVERIFY(saved->sealMismatches.constFirst().date >= before);
        QVERIFY(saved->sealMismatches.constFirst().date <= Date::now());

        // Opened and saved again: the seal holds, nothing more is told, the evidence stays.
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        QVERIFY(ui.alerts.isEmpty());
        QVERIFY(document.sealMatchedAtOpening());
        document.windowControllerDidLoadNib(&ui);
        QVERIFY(document.saveToURL(path, nullptr));
        QCOMPARE(storedDatabase(path)->sealMismatches, saved->sealMismatches);
    }

    void wrongTypeNameIsRefusedWithoutText()
    {
        Document document;
        DocumentError error;
        QVERIFY(!document.readFromURL(savedArchive(u"type"_s), u"Other Document"_s, &error));
        // A type name other than the package's is refused with an empty description.
        QVERIFY(error.description.isEmpty());
    }

    void settingsAndSelectionLieOutsideTheSeal()
    {
        const QString path = savedArchive(u"seal"_s);
        const std::optional<DatabaseFile> before = storedDatabase(path);
        // Only the selection entry changes; the sealed bytes and their seal must stay
        // byte-for-byte the same.
        QVERIFY(editDatabase(path, [](DatabaseFile &database) {
            database.indexDictionary = vellora::keyed::Value::dictionary(
                {{u"groupsSelection"_s, vellora::keyed::Value::integer(1)}});
        }));
        const std::optional<DatabaseFile> after = storedDatabase(path);
        QCOMPARE(after->companyData, before->companyData);
        QCOMPARE(after->companyString, before->companyString);
    }

    void deletedRecordFoldersGoAtTheNextSave()
    {
        const QString path = savedArchive(u"delete"_s);
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        document.windowControllerDidLoadNib(&ui);
        const auto group = document.allGroups().constFirst();
        const auto removed = group->documents().constFirst();
        // The record is removed from its group, and its identifier is listed in deleteIDSArray so
        // that the next save removes its folder.
        group->setDocuments(group->documents().mid(1));
        document.deleteIDSArray().append(removed->uniqueID());
        QString saveError;
        QVERIFY2(document.saveToURL(path, &saveError), qPrintable(saveError));
        QVERIFY(!QDir(path + u"/Files/"_s + removed->uniqueID()).exists());
        QCOMPARE(QDir(path + u"/Files"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        // Saving again with the identifier still listed changes nothing.
        QVERIFY(document.saveToURL(path, &saveError));
        QCOMPARE(QDir(path + u"/Files"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }

    // Left by an import killed between its record folder and its database, or by a removal cut
    // short: folders no record refers to go with the next save, and nothing any record needs.
    void unreferencedFoldersGoAtTheNextSave()
    {
        const QString path = savedArchive(u"unreferenced"_s);
        const QString files = path + u"/Files/"_s;
        // The second folder's leading dot makes it hidden, which is why the listing below includes
        // QDir::Hidden.
        for (const QString &folder : {u"KILLED-IMPORT"_s, u".tmp-0123456789abcdef-OLD"_s, u"SHARED"_s}) {
            QVERIFY(QDir().mkpath(files + folder));
            QFile entry(files + folder + u"/entry"_s);
            QVERIFY(entry.open(QIODevice::WriteOnly) && entry.write("bytes") == 5);
        }
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        document.windowControllerDidLoadNib(&ui);
        // An unsaved change makes a record refer to one of them.
        const auto moved = document.allDocuments().constFirst();
        // The record now points into SHARED, so SHARED must survive even though no record carries
        // that identifier.
        moved->setPath(u"Files/SHARED/entry"_s);
        // An import whose record is not in a group yet, as while a batch waits for its sheet.
        auto pending = FileWrapper::directory();
        QVERIFY(pending->addChild(u"entry"_s, FileWrapper::regularFile("pending")));
        // PENDING exists only in the Files wrapper and belongs to no record in any group.
        QVERIFY(document.filesFileWrapper()->addChild(u"PENDING"_s, pending));

        QString saveError;
        QVERIFY2(document.saveToURL(path, &saveError), qPrintable(saveError));
        // The expected folders after the save: PENDING, SHARED and every record's own folder,
        // including the moved record's. KILLED-IMPORT and the hidden .tmp folder must be gone.
        QStringList expected{u"PENDING"_s, u"SHARED"_s};
        for (const auto &record : document.allDocuments())
            expected.append(record->uniqueID());
        expected.sort();
        const QStringList onDisk =
            QDir(files).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(onDisk, expected);
        // The pending folder is not taken for a leftover by later saves either.
        QVERIFY(document.saveToURL(path, &saveError));
        QVERIFY(QDir(files + u"PENDING"_s).exists());
    }

    // Done, undone, read-other-contents and redone leave the document dirty. Cleared leaves it
    // clean, and so does an unknown kind such as 17.
    void changeTracking_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("done") << int(Document::ChangeDone) << true;
        QTest::newRow("undone") << int(Document::ChangeUndone) << true;
        QTest::newRow("read other contents") << int(Document::ChangeReadOtherContents) << true;
        QTest::newRow("redone") << int(Document::ChangeRedone) << true;
        QTest::newRow("cleared") << int(Document::ChangeCleared) << false;
        QTest::newRow("unknown") << 17 << false;
    }

    void changeTracking()
    {
        QFETCH(int, kind);
        QFETCH(bool, dirty);
        FakeUi ui;
        Document document;
        document.updateChangeCount(Document::ChangeDone); // no window yet: no effect
        QVERIFY(!document.isDirty());
        document.windowControllerDidLoadNib(&ui);
        document.updateChangeCount(kind);
        QCOMPARE(document.isDirty(), dirty);
        QCOMPARE(ui.editedMark, dirty);
        // An autosave clears the dirty state whatever the previous kind was.
        document.updateChangeCount(Document::ChangeAutosaved);
        QVERIFY(!document.isDirty());
    }

    void keyedChangeReachesTheController()
    {
        FakeUi ui;
        Document document;
        document.windowControllerDidLoadNib(&ui);
        const auto group = addGroup(document, u"G"_s);
        // The change goes through the keyed setter, which marks the document dirty only after the
        // event loop runs. That is why the first check sees it clean and the second waits.
        group->setValue(u"groupTitle", u"Belege"_s);
        QVERIFY(!document.isDirty());
        QTRY_VERIFY(document.isDirty());
    }

    void selectionIsSavedAndRestored()
    {
        FakeUi ui;
        Document document;
        document.windowControllerDidLoadNib(&ui);
        // Group row 1 with no document row, so documentsSelection is saved as notFoundIndex.
        ui.groupRow = 1;
        document.saveSelectionIndexes();
        const vellora::keyed::Value saved = document.indexDictionary();
        QCOMPARE(saved.value(u"documentsSelection")->scalar().toInteger(), Document::notFoundIndex);
        QCOMPARE(saved.value(u"groupsSelection")->scalar().toInteger(), 1);

        ui.selections.clear();
        // Both selections are cleared at once, and the saved group and document selections are
        // applied only after the event loop, giving four entries in all.
        document.setSelectionIndex();
        QCOMPARE(ui.selections, (QStringList{u"document:none"_s, u"group:none"_s}));
        QTRY_COMPARE(ui.selections.size(), 4);
        QCOMPARE(ui.selections.mid(2), (QStringList{u"group:1"_s, u"document:none"_s}));
    }

    void closingAlwaysSavesAndClearsTheMarker()
    {
        const QString path = savedArchive(u"close"_s);
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        document.windowControllerDidLoadNib(&ui);
        QVERIFY(document.saveToURL(path, nullptr));
        // A save while the archive is open writes the open marker.
        QVERIFY(storedDatabase(path)->isAlreadyOpen);

        std::optional<bool> closed;
        document.shouldCloseWindowController([&](bool saved, const QString &) { closed = saved; });
        QTRY_VERIFY(closed.has_value());
        QVERIFY(*closed);
        const std::optional<DatabaseFile> database = storedDatabase(path);
        QVERIFY(!database->isAlreadyOpen);
        // Closing stores the host as an empty string, not as a missing entry, next to a cleared
        // marker.
        QCOMPARE(database->host, std::optional<QString>(u""_s));
    }

    // A close whose save fails or is cancelled does not close: the archive stays open, so what it
    // writes later must still say so.
    void refusedCloseKeepsTheOpenMarker_data()
    {
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("save fails") << true;
        QTest::newRow("save cancelled") << false;
    }

    void refusedCloseKeepsTheOpenMarker()
    {
        QFETCH(bool, fromDisk);
        // Without fromDisk the document is new and has no path, so the close's save is cancelled;
        // with fromDisk the save fails on the plain folder put at the path.
        const QString path = fromDisk ? savedArchive(u"refusedclose"_s) : QString();
        const QString moved = path + u".moved"_s;
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        if (fromDisk) {
            DocumentError error;
            QVERIFY(document.readFromURL(path, typeName, &error));
        }
        document.windowControllerDidLoadNib(&ui);
        const std::optional<QString> host = document.host();
        const bool isAlreadyOpen = document.isAlreadyOpen();
        const bool validationPosssible = document.preferences()->validationPosssible();
        QCOMPARE(isAlreadyOpen, fromDisk);
        if (fromDisk) {
            // A folder that is not a package stands where the archive was: the save is refused.
            QVERIFY(QDir().rename(path, moved));
            QVERIFY(QDir().mkdir(path));
        }

        std::optional<bool> closed;
        document.shouldCloseWindowController([&](bool saved, const QString &) { closed = saved; });
        QTRY_VERIFY(closed.has_value());
        QVERIFY(!*closed);
        // A refused close must leave the host, the open marker and validationPosssible exactly as
        // they were before it.
        QCOMPARE(document.host(), host);
        QCOMPARE(document.isAlreadyOpen(), isAlreadyOpen);
        QCOMPARE(document.preferences()->validationPosssible(), validationPosssible);

        if (fromDisk) {
            QVERIFY(QDir().rmdir(path));
            QVERIFY(QDir().rename(moved, path));
            // Once the package is back, a save must still write the marker and the current host.
            QVERIFY(document.saveToURL(path, nullptr));
            const std::optional<DatabaseFile> database = storedDatabase(path);
            QVERIFY(database->isAlreadyOpen);
            QCOMPARE(database->host, currentHostText());
        }
    }

    void periodicSaveFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void periodicSaveFollowsTheSetting()
    {
        QFETCH(bool, autoSave);
        const QString path = savedArchive(u"autosave-"_s + QString::fromUtf8(QTest::currentDataTag()));
        // Rewrites autoSaveBOOL inside the stored preferences object and keeps its class list, so
        // the reopened document reads the setting as given.
        QVERIFY(editDatabase(path, [autoSave](DatabaseFile &database) {
            QList<vellora::keyed::Entry> fields = database.preferences.entries();
            for (auto &field : fields) {
                if (field.first == u"autoSaveBOOL")
                    field.second = vellora::keyed::Value::boolean(autoSave);
            }
            database.preferences = vellora::keyed::Value::object(database.preferences.classes(), fields);
        }));
        FakeUi ui;
        Document document;
        document.setUi(&ui);
        DocumentError error;
        QVERIFY(document.readFromURL(path, typeName, &error));
        document.windowControllerDidLoadNib(&ui);
        QTest::qWait(1200); // more than three periods of the shortened 360 seconds
        // Only a save writes the marker of this opening.
        QCOMPARE(storedDatabase(path)->isAlreadyOpen, autoSave);
    }

    // As the rows expect: nothing is enabled before the main view is loaded, and other commands
    // are enabled afterwards. Preferences stay disabled here even with every condition met. A new
    // group depends on the key window and not on the selection; a new document needs a selected
    // group; the scanner is enabled with a group. Deleting needs a selected record, and quick look
    // is enabled with a record even when no group is selected.
    void menuCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("mainView");
        QTest::addColumn<bool>("keyWindow");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("nothing before the main view")
            << u"anyCommand:"_s << false << true << true << true << false;
        QTest::newRow("other commands always") << u"anyCommand:"_s << true << false << false << false << true;
        QTest::newRow("preferences need the set-up")
            << u"showPreferencesWindow:"_s << true << true << true << true << false;
        QTest::newRow("new group in the key window")
            << u"mainViewNewGroupAction:"_s << true << true << false << false << true;
        QTest::newRow("new group elsewhere")
            << u"mainViewNewGroupAction:"_s << true << false << true << true << false;
        QTest::newRow("new document needs a group")
            << u"mainViewNewDocumentAction:"_s << true << true << false << true << false;
        QTest::newRow("scanner with a group")
            << u"showScannerSheet:"_s << true << true << true << false << true;
        QTest::newRow("delete record needs a record")
            << u"mainViewDeleteDocumentAction:"_s << true << true << true << false << false;
        QTest::newRow("quick look with a record")
            << u"mainViewQuickLookDocumentAction:"_s << true << true << false << true << true;
    }

    void menuCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, mainView);
        QFETCH(bool, keyWindow);
        QFETCH(bool, group);
        QFETCH(bool, record);
        QFETCH(bool, enabled);
        FakeUi ui;
        Document document;
        document.windowControllerDidLoadNib(&ui);
        document.setMainViewLoaded(mainView);
        ui.keyWindow = keyWindow;
        // A true flag selects row 0, and false means no row is selected.
        ui.groupRow = group ? std::optional<qint64>(0) : std::nullopt;
        ui.documentRow = record ? std::optional<qint64>(0) : std::nullopt;
        QCOMPARE(document.validateUserInterfaceItem(command), enabled);
    }
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
