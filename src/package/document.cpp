/*
 * Loads, holds and saves one archive package. Opening runs readFromURL and then
 * readFromFileWrapper, which decodes the database file, the container and the settings completely,
 * rejects shared record identifiers, and passes the open-marker check before taking anything into
 * the members; it also compares the stored seal with a fresh salted digest.
 * windowControllerDidLoadNib must follow: it attaches the UI, creates initial data when nothing
 * was read, starts autosave and sets the parent links. Saving runs saveDocument, then saveToURL,
 * then fileWrapperOfType, which rebuilds the database file inside the package tree. Closing saves
 * with the open marker released and puts it back if the save fails.
 */
#include "package/document.h"

#include "localize/localizedstring.h"
#include "model/containerdata.h"
#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/databasefile.h"
#include "package/documentui.h"
#include "package/menuvalidation.h"
#include "package/packageformat.h"
#include "package/recordfolders.h"
#include "package/sealsalt.h"
#include "package/store/packagestore.h"
#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"
#include "platform/system/delays.h"
#include "platform/system/hostidentity.h"
#include "platform/system/systemlog.h"
#include "values/md5.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vellora::FileWrapper;
using vellora::keyed::Entry;
using vellora::keyed::Mutability;
using vellora::keyed::Value;

namespace {

// Title, then the reason with the detail appended in parentheses after a blank line, then a hint.
DocumentError damagedArchiveError(const QString &detail)
{
    return {localizedString(u"DOCUMENT_OPEN_ERROR."_s),
            localizedString(u"DOCUMENT_DAMAGED_REASON"_s) + u"\n\n("_s + detail + u')',
            localizedString(u"DOCUMENT_DAMAGED_HINT"_s)};
}

// The first identifier that two records share; empty when every record has its own. A record's
// folder is named by its identifier, so two records with one identifier would share a folder.
QString sharedRecordIdentifier(const VelloraContainer &container)
{
    QSet<QString> seen;
    for (const std::shared_ptr<VelloraGroup> &group : container.groups()) {
        for (const std::shared_ptr<VelloraDocument> &record : group->documents()) {
            const QVariant identifier = record->value(u"uniqueID");
            if (!identifier.isValid())
                continue;
            const QString text = identifier.toString();
            if (seen.contains(text))
                return text;
            seen.insert(text);
        }
    }
    return {};
}

// A missing key or a non-number gives the fallback value.
qint64 selectionEntry(const Value &dictionary, QStringView key, qint64 missing)
{
    const Value *entry = dictionary.value(key);
    if (!entry || entry->type() != Value::Type::Number)
        return missing;
    return entry->scalar().toInteger();
}

// notFoundIndex or any negative value means no row: -1 gives nullopt, 3 gives row 3.
std::optional<qint64> rowForSavedIndex(qint64 index)
{
    if (index == Document::notFoundIndex || index < 0)
        return std::nullopt;
    return index;
}

} // namespace

Document::Document(QObject *parent) : QObject(parent)
{
    // The timer is only configured here; windowControllerDidLoadNib starts it when the setting
    // allows.
    m_autosaveTimer.setInterval(scaledDelay(360s));
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        // A never-saved archive is not saved periodically: that would open a save panel each time.
        if (m_fileURL.isEmpty())
            return;
        QString error;
        (void)saveDocument(&error);
    });
}

Document::~Document() = default;

// Goes through updateChangeCount, so changes before a window controller exists are not marked.
void Document::valuesChanged()
{
    updateChangeCount(ChangeDone);
}

bool Document::readFromURL(const QString &path, const QString &typeName, DocumentError *error)
{
    // The missing-file error carries no hint, only the reason with the path.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = {localizedString(u"DOCUMENT_OPEN_ERROR."_s),
                      localizedString(u"DOCUMENT_NOT_FOUND_REASON"_s) + u"\n\n("_s + path + u')', QString()};
        return false;
    }
    QString readError;
    const FileWrapper::Pointer package = vellora::package::readPackage(path, &readError);
    if (!package) {
        if (error)
            *error = damagedArchiveError(readError);
        return false;
    }
    if (!readFromFileWrapper(package, typeName, error))
        return false;
    // Set only after a successful read, so a failed open leaves the previous path as it was.
    m_fileURL = path;
    return true;
}

bool Document::readFromFileWrapper(const FileWrapper::Pointer &package, const QString &typeName,
                                   DocumentError *error)
{
    // Another type is refused without filling error.
    if (typeName != packageformat::typeName)
        return false;

    QString detail;
    const FileWrapper::Pointer databaseNode =
        package ? package->child(packageformat::databaseFileName) : nullptr;
    if (!databaseNode || !databaseNode->isRegularFile()) {
        if (error)
            *error = damagedArchiveError(u"the package holds no database file"_s);
        return false;
    }
    // The file is read up to maxDatabaseFileSize. companyData below points into these bytes, so
    // every use of it (unarchiving, digest) happens before this function returns.
    const std::optional<QByteArray> bytes =
        databaseNode->contents(&detail, packageformat::maxDatabaseFileSize);
    // The sealed archive is read where it lies in the file's bytes, never copied.
    const std::optional<DatabaseFile> database =
        bytes ? decodeDatabaseFileInPlace(*bytes, &detail) : std::nullopt;
    if (!database) {
        if (error)
            *error = damagedArchiveError(detail);
        return false;
    }

    // A version that is not a number is not one this program knows either.
    if (!(database->dbVersion <= packageformat::databaseVersion)) {
        if (error)
            *error = {localizedString(u"DOCUMENT_OPEN_ERROR."_s),
                      localizedString(u"APP_VERSION_TOO_OLD_ALERT"_s),
                      localizedString(u"PLEASE_UPDATE_TO_LATEST_HINT"_s)};
        return false;
    }

    // Everything is decoded before the open check asks anything, so that a damaged archive is
    // refused without first taking it over.
    std::shared_ptr<VelloraContainer> container = unarchiveContainerData(database->companyData, &detail);
    // Restored only when the container decoded; detail holds the message of whichever step failed.
    std::shared_ptr<VelloraPreferences> preferences =
        container ? restorePreferences(database->preferences, &detail) : nullptr;
    if (!container || !preferences) {
        if (error)
            *error = damagedArchiveError(detail);
        return false;
    }
    // Removing one of two records that share an identifier would remove the other's folder.
    if (const QString shared = sharedRecordIdentifier(*container); !shared.isEmpty()) {
        if (error)
            *error = damagedArchiveError(u"two records have the identifier \"%1\""_s.arg(shared));
        return false;
    }

    bool markChanged = false;
    // Read-only opening takes the stored marker as it is and never claims the archive; otherwise
    // openCheck may claim it and ask for a change mark.
    if (m_readOnly) {
        m_host = database->host;
        m_isAlreadyOpen = database->isAlreadyOpen;
    } else if (!openCheck(database->host, database->isAlreadyOpen, error, &markChanged)) {
        return false;
    }

    m_clientDataDigest = md5String(database->companyData);
    // Copied before reportSealMismatch appends, so a new mismatch follows the older ones.
    m_sealMismatches = database->sealMismatches;
    // Matches when the salted digest of the stored bytes equals the stored companyString.
    m_sealMatchedAtOpening =
        saltedMd5StringFromDigest(m_clientDataDigest, ::sealSalt()) == database->companyString;
    if (!m_sealMatchedAtOpening)
        reportSealMismatch();
    m_container = std::move(container);
    m_companyString = database->companyString;
    m_preferences = std::move(preferences);
    m_indexDictionary = database->indexDictionary;
    m_isInitialDataCreated = database->isInitialDataCreated;
    m_documentFileWrapper = package;
    m_storedDatabase = databaseNode;
    // Folders under the files folder that no record names are remembered for removal at the next
    // save.
    if (const FileWrapper::Pointer files = package->child(packageformat::filesFolderName))
        m_unreferencedFolders = unreferencedFolders(files->children().keys(), allDocuments());
    // Marked after all members are set, so the next save writes the new open marker.
    if (markChanged)
        updateChangeCount(ChangeDone);
    return true;
}

// Three outcomes. Not marked open: the archive is claimed for this host. Open by this same host:
// kept as it is. Open elsewhere, for example stored "host-a" and current "host-b": the user is
// asked, and only the second button claims the archive. On refusal the members keep the stored
// host with the open flag set, and the application quits.
bool Document::openCheck(const std::optional<QString> &storedHost, bool storedOpen, DocumentError *error,
                         bool *markChanged)
{
    const QString currentHost = currentHostText();
    if (!storedOpen) {
        m_host = currentHost;
        m_isAlreadyOpen = true;
        *markChanged = true;
        return true;
    }
    m_host = storedHost;
    m_isAlreadyOpen = true;
    if (storedHost == currentHost)
        return true;

    const QString text = u"%1\"%2\"\n\n%3"_s.arg(localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_1"_s),
                                                 storedHost.value_or(u"(null)"_s),
                                                 localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_2"_s));
    // Returned as the error when the user does not continue; the final true sets the fourth field,
    // whose meaning lies in DocumentError.
    const DocumentError heldElsewhere{localizedString(u"Warning!"_s), text, u""_s, true};
    const AlertRequest alert{AlertRequest::Style::Critical,
                             localizedString(u"Warning!"_s),
                             text,
                             {localizedString(u"Quit_App"_s), localizedString(u"Continue\u2026"_s)}};
    // Without anyone to ask, an archive that someone else holds open is not taken over.
    const int answer = m_ui ? m_ui->runModalAlert(alert) : AlertFirstButtonReturn;
    if (answer != AlertSecondButtonReturn) {
        if (error)
            *error = heldElsewhere;
        // Quits after a short delay, not at once, so the failing open can still return.
        delayedQuit();
        return false;
    }
    m_host = currentHost;
    *markChanged = true;
    return true;
}

void Document::reportSealMismatch()
{
    // Said before anything is written: the next save seals the bytes anew, and from then on only
    // the recorded mismatch tells of the change.
    if (m_ui)
        m_ui->runModalAlert({AlertRequest::Style::Warning,
                             localizedString(u"Warning!"_s),
                             localizedString(u"SEAL_MISMATCH_AT_OPENING_ALERT"_s),
                             {localizedString(u"OK"_s)}});
    // Read-only archives are never saved, since saveToURL refuses them, so only writable ones
    // record the mismatch.
    if (!m_readOnly)
        m_sealMismatches.append({Date::now(), currentHostText()});
}

// Steps in order: mark the first save, make sure a package tree exists, store the selection,
// remove deleted and leftover folders, archive the contents, seal them, and replace the database
// file in the tree. Any failure returns null with errorString filled. The seal covers exactly the
// bytes written, so the next opening's digest matches.
FileWrapper::Pointer Document::fileWrapperOfType(const QString &, QString *errorString)
{
    if (m_preferences && !m_preferences->isFirstSaveDone())
        m_preferences->setIsFirstSaveDone(true);
    if (!m_documentFileWrapper)
        m_documentFileWrapper = FileWrapper::directory();
    saveSelectionIndexes();
    deleteFiles();
    dropUnreferencedFolders();

    DatabaseFile database;
    database.dbVersion = packageformat::databaseVersion;
    database.dbKind = 0;
    database.isInitialDataCreated = m_isInitialDataCreated;
    database.isAlreadyOpen = m_isAlreadyOpen;
    database.host = m_host;
    database.companyData =
        m_container ? archiveContainerData(*m_container, errorString)
                    : vellora::keyed::archive(
                          Value::dictionary({{u"container"_s, Value()}}, Mutability::Mutable), errorString);
    if (database.companyData.isEmpty())
        return nullptr;
    // m_string is the salt set in windowControllerDidLoadNib; opening checks against ::sealSalt().
    database.companyString = saltedMd5String(database.companyData, m_string);
    database.preferences = m_preferences ? archivedValue(*m_preferences) : Value();
    database.indexDictionary = m_indexDictionary;
    database.sealMismatches = m_sealMismatches;
    const QByteArray bytes = encodeDatabaseFile(database, errorString);
    if (bytes.isEmpty())
        return nullptr;

    // The old database node is taken out so the new one can be added under the same name.
    m_documentFileWrapper->removeChild(packageformat::databaseFileName);
    if (!m_documentFileWrapper->addChild(packageformat::databaseFileName, FileWrapper::regularFile(bytes),
                                         errorString))
        return nullptr;
    checkForFilesWrapper();
    return m_documentFileWrapper;
}

bool Document::saveToURL(const QString &path, QString *errorString)
{
    if (m_readOnly) {
        if (errorString)
            *errorString = u"the archive was opened for reading only"_s;
        return false;
    }
    QString error;
    const FileWrapper::Pointer package = fileWrapperOfType(packageformat::typeName, &error);
    // On success the package tree is replaced by what writePackage returns.
    FileWrapper::Pointer saved = package ? vellora::package::writePackage(package, path, &error) : nullptr;
    if (!saved) {
        qCWarning(velloraLog, "ERROR SAVING: %s", qUtf8Printable(error));
        if (errorString)
            *errorString = error;
        return false;
    }
    // The tree read back from disk holds the record files by reference, not in memory.
    m_documentFileWrapper = std::move(saved);
    // Points at the node just written, so later reads see the saved database file.
    m_storedDatabase = m_documentFileWrapper->child(packageformat::databaseFileName);
    checkForFilesWrapper();
    m_fileURL = path;
    // The dirty state is cleared only once a window controller exists, as in updateChangeCount.
    if (m_hasWindowController)
        setDirty(false);
    return true;
}

bool Document::saveDocument(QString *errorString)
{
    // A never-saved archive asks the UI for a place; with no UI that counts as cancelled.
    QString path = m_fileURL;
    if (path.isEmpty()) {
        const std::optional<QString> chosen =
            m_ui ? m_ui->chooseSaveLocation(defaultDraftName()) : std::optional<QString>();
        if (!chosen) {
            if (errorString)
                *errorString = localizedString(u"SAVE_CANCELLED"_s);
            return false;
        }
        path = *chosen;
    }
    return saveToURL(path, errorString);
}

void Document::deleteFiles()
{
    // The list is not cleared here, so the same identifiers are removed again at each save until
    // windowControllerDidLoadNib clears it.
    if (m_deleteIDSArray.isEmpty())
        return;
    checkForFilesWrapper();
    for (const QString &identifier : std::as_const(m_deleteIDSArray))
        m_filesFileWrapper->removeChild(identifier);
}

// Only folders that no record needed when the archive was read, and none needs now: a folder
// added since (an import whose record is not in a group yet) is never taken for a leftover.
void Document::dropUnreferencedFolders()
{
    if (m_unreferencedFolders.isEmpty())
        return;
    checkForFilesWrapper();
    // Recomputed against the current records, and the list is cleared so this happens once per
    // read.
    for (const QString &name : unreferencedFolders(m_unreferencedFolders, allDocuments()))
        m_filesFileWrapper->removeChild(name);
    m_unreferencedFolders.clear();
}

void Document::checkForFilesWrapper()
{
    if (!m_documentFileWrapper)
        m_documentFileWrapper = FileWrapper::directory();
    FileWrapper::Pointer files = m_documentFileWrapper->child(packageformat::filesFolderName);
    // A missing files entry, or one that is not a directory, is replaced by an empty directory.
    if (!files || !files->isDirectory()) {
        m_documentFileWrapper->removeChild(packageformat::filesFolderName);
        files = FileWrapper::directory();
        (void)m_documentFileWrapper->addChild(packageformat::filesFolderName, files);
    }
    m_filesFileWrapper = files;
}

void Document::windowControllerDidLoadNib(DocumentUi *ui)
{
    // A check is scheduled about nine seconds after the window loads.
    QTimer::singleShot(scaledDelay(9s), this, &Document::updateCheckDue);
    m_string = ::sealSalt();
    m_ui = ui;
    m_hasWindowController = true;
    // Pending deletions are cleared when the window loads.
    m_deleteIDSArray.clear();
    // Only an archive without contents gets initial data. The flag that says whether it has them
    // lies outside the seal; an archive read from disk without it keeps what it holds.
    if (m_container) {
        m_isInitialDataCreated = true;
        // No change mark results: the parent links do not exist yet.
        m_preferences->setValue(u"validationPosssible", true);
    } else {
        createInitialData();
    }
    // Autosave needs the setting on and a writable archive.
    if (m_preferences->autoSaveBOOL() && !m_readOnly)
        m_autosaveTimer.start();
    m_isDataLoaded = true;
    m_wrapperURL = m_fileURL;
    checkForFilesWrappers();
    // Parent links come last, after the setValue above has already been made.
    setParents();
}

void Document::createInitialData()
{
    m_container = VelloraContainer::create();
    m_preferences = VelloraPreferences::create();
    // The selection starts as an empty dictionary, so restoring it falls back to row 0.
    m_indexDictionary = Value::dictionary({}, Mutability::Mutable);
    m_isInitialDataCreated = true;
}

void Document::setParents()
{
    // Records hang under their group, groups under the container, and the container and the
    // settings under this document.
    if (m_preferences)
        m_preferences->setParent(this);
    if (!m_container)
        return;
    m_container->setParent(this);
    for (const std::shared_ptr<VelloraGroup> &group : m_container->groups()) {
        group->setParent(m_container.get());
        for (const std::shared_ptr<VelloraDocument> &record : group->documents())
            record->setParent(group.get());
    }
}

// Ignored until a window controller exists. Done, undone, redone and read-other-contents make the
// document dirty; autosaved makes it clean; every other kind does nothing.
void Document::updateChangeCount(int kind)
{
    if (!m_hasWindowController)
        return;
    switch (kind) {
    case ChangeDone:
    case ChangeUndone:
    case ChangeReadOtherContents:
    case ChangeRedone:
        setDirty(true);
        break;
    case ChangeAutosaved:
        setDirty(false);
        break;
    default:
        break;
    }
}

void Document::setDirty(bool dirty)
{
    // The UI is told every time, but the signal fires only on a real change.
    const bool changed = m_isDirty != dirty;
    m_isDirty = dirty;
    if (m_ui)
        m_ui->setDocumentEdited(dirty);
    if (changed)
        Q_EMIT dirtyChanged(dirty);
}

void Document::saveSelectionIndexes()
{
    // Without a UI that shows tables, the stored selection stays as it was.
    if (!m_ui || !m_ui->showsTables())
        return;
    QList<Entry> entries;
    // Other keys are kept; the two selection keys are replaced, with notFoundIndex when no row is
    // selected.
    for (const Entry &entry : m_indexDictionary.entries()) {
        if (entry.first != u"documentsSelection" && entry.first != u"groupsSelection")
            entries.append(entry);
    }
    entries.append(
        {u"documentsSelection"_s, Value::integer(m_ui->selectedDocumentRow().value_or(notFoundIndex))});
    entries.append({u"groupsSelection"_s, Value::integer(m_ui->selectedGroupRow().value_or(notFoundIndex))});
    m_indexDictionary = Value::dictionary(std::move(entries), Mutability::Mutable);
}

void Document::setSelectionIndex()
{
    if (!m_ui || !m_ui->showsTables())
        return;
    // Both selections are cleared first, then restored after a delay.
    m_ui->selectDocumentRow(std::nullopt);
    m_ui->selectGroupRow(std::nullopt);
    QTimer::singleShot(scaledDelay(360ms), this, [this] {
        if (!m_ui)
            return;
        // A missing key reads as 0, the first row, while notFoundIndex or a negative value leaves
        // no row selected.
        m_ui->selectGroupRow(rowForSavedIndex(selectionEntry(m_indexDictionary, u"groupsSelection", 0)));
        m_ui->selectDocumentRow(
            rowForSavedIndex(selectionEntry(m_indexDictionary, u"documentsSelection", 0)));
    });
}

void Document::shouldCloseWindowController(std::function<void(bool, const QString &)> proceed)
{
    // Deferred version of saveReleasingOpenMarker, reporting the outcome through proceed.
    QTimer::singleShot(scaledDelay(360ms), this, [this, proceed = std::move(proceed)] {
        const std::optional<QString> host = m_host;
        const bool isAlreadyOpen = m_isAlreadyOpen;
        const QVariant validationPosssible =
            m_preferences ? m_preferences->value(u"validationPosssible") : QVariant();
        // An empty host, not nullopt, so the file is written with "host": "" and isAlreadyOpen
        // false, and the next opening claims it without asking.
        m_host = u""_s;
        m_isAlreadyOpen = false;
        if (m_preferences)
            m_preferences->setValue(u"validationPosssible", true);
        QString error;
        const bool saved = saveDocument(&error);
        updateChangeCount(ChangeDone);
        if (saved) {
            // Only a successful save stops the autosave timer.
            m_autosaveTimer.stop();
        } else {
            // The archive stays open: a later save must still write the marker of this opening.
            m_host = host;
            m_isAlreadyOpen = isAlreadyOpen;
            if (m_preferences)
                m_preferences->setValue(u"validationPosssible", validationPosssible);
        }
        proceed(saved, error);
    });
}

void Document::delayedQuit()
{
    const std::function<void()> terminate =
        m_ui ? m_ui->applicationTermination() : [] { QCoreApplication::quit(); };
    // The timer is attached to the application instance rather than to this document.
    QTimer::singleShot(scaledDelay(350ms), QCoreApplication::instance(), terminate);
}

QString Document::defaultDraftName() const
{
    // Used as the suggested name in the save panel; empty when there is no container.
    return m_container ? m_container->containerTitle() : QString();
}

VelloraGroupList Document::allGroups() const
{
    return m_container ? m_container->groups() : VelloraGroupList();
}

VelloraDocumentList Document::allDocuments() const
{
    // Records come in group order, then in their order within each group.
    VelloraDocumentList records;
    for (const std::shared_ptr<VelloraGroup> &group : allGroups())
        records.append(group->documents());
    return records;
}

QList<QVariantMap> Document::allFileKinds() const
{
    // One map per distinct fileKind text, in order of first appearance: pdf, jpg, pdf gives [pdf,
    // jpg]. Records without a fileKind are skipped.
    QSet<QString> seen;
    QList<QVariantMap> kinds;
    for (const std::shared_ptr<VelloraDocument> &record : allDocuments()) {
        const QVariant kind = record->value(u"fileKind");
        if (!kind.isValid() || seen.contains(kind.toString()))
            continue;
        seen.insert(kind.toString());
        kinds.append({{u"fileKind"_s, kind}});
    }
    return kinds;
}

// Returns the first match in group order, or null when no record carries the identifier.
std::shared_ptr<VelloraDocument> Document::itemForID(const QString &identifier) const
{
    for (const std::shared_ptr<VelloraGroup> &group : allGroups()) {
        for (const std::shared_ptr<VelloraDocument> &record : group->documents()) {
            if (record->value(u"uniqueID") == QVariant(identifier))
                return record;
        }
    }
    return nullptr;
}

DateTextFormatter Document::shortDateFormatter()
{
    return shortDateTimeFormatter();
}

DateTextFormatter Document::mediumDateFormatter()
{
    return ::mediumDateFormatter();
}

bool Document::validateUserInterfaceItem(QStringView command) const
{
    // Without a UI, the key-window and selection flags are false.
    MenuValidationState state;
    state.isMainViewLoaded = m_isMainViewLoaded;
    state.isSetupDone = m_preferences && m_preferences->isSetupDone();
    state.isKeyWindow = m_ui && m_ui->isKeyWindow();
    state.hasSelectedGroup = m_ui && m_ui->selectedGroupRow().has_value();
    state.hasSelectedDocument = m_ui && m_ui->selectedDocumentRow().has_value();
    return ::validateUserInterfaceItem(command, state);
}

// Same release-and-save as on closing, done at once: the marker is cleared for the save and
// restored with the validation flag if the save fails, so a later save still records this opening.
bool Document::saveReleasingOpenMarker(QString *errorString)
{
    const std::optional<QString> host = m_host;
    const bool isAlreadyOpen = m_isAlreadyOpen;
    const QVariant validation = m_preferences ? m_preferences->value(u"validationPosssible") : QVariant();
    m_host = u""_s;
    m_isAlreadyOpen = false;
    if (m_preferences)
        m_preferences->setValue(u"validationPosssible", true);
    if (saveDocument(errorString))
        return true;
    m_host = host;
    m_isAlreadyOpen = isAlreadyOpen;
    if (m_preferences)
        m_preferences->setValue(u"validationPosssible", validation);
    return false;
}
