#pragma once

#include "model/archivedclass.h"
#include "model/recordfile.h"
#include "model/storedentry.h"
#include "values/date.h"
#include "values/dateformatters.h"

#include <QStringList>

#include <optional>

class VelloraGroup;
struct PlainCopyJob;

// A picture of a record: either encoded image bytes or the name of one of the application's
// own images ("Error", "defaultFileIcon").
struct RecordImage
{
    QString imageName;
    QByteArray bytes;
};

// The record of one archived file: where its stored copy lies in the package, the fingerprint
// taken when it was archived, facts about the source file and the user's metadata.
class VelloraDocument final : public ArchivedClass<VelloraDocument>
{
public:
    enum Field : qsizetype {
        UniqueID,
        CreationDate,
        FileDate,
        ModificationDate,
        String,
        Path,
        IconPath,
        Name,
        Title,
        Extension,
        FileKind,
        FileType,
        SlipNumber,
        ContentString,
        FileSize,
        Comment,
        Note,
        DateAdded,
        DocumentColorTag,
        IsLocked,
        Tags,
        Properties,
        TextRecognition,
        FieldCount
    };

    static constexpr QLatin1StringView archivedClassName{"VelloraDocument"};
    static FieldTable fieldTable();

    QString uniqueID() const { return textField(UniqueID); }
    std::optional<Date> creationDate() const { return dateField(CreationDate); }
    void setCreationDate(const Date &date) { setFieldValue(CreationDate, QVariant::fromValue(date)); }
    std::optional<Date> fileDate() const { return dateField(FileDate); }
    void setFileDate(const Date &date) { setFieldValue(FileDate, QVariant::fromValue(date)); }
    std::optional<Date> modificationDate() const { return dateField(ModificationDate); }
    void setModificationDate(const Date &date) { setFieldValue(ModificationDate, QVariant::fromValue(date)); }
    // The salted fingerprint of the archived bytes.
    QString string() const { return textField(String); }
    void setString(const QString &fingerprint) { setFieldValue(String, fingerprint); }
    QString path() const { return textField(Path); }
    void setPath(const QString &path) { setFieldValue(Path, path); }
    QString iconPath() const { return textField(IconPath); }
    void setIconPath(const QString &path) { setFieldValue(IconPath, path); }
    QString name() const { return textField(Name); }
    void setName(const QString &name) { setFieldValue(Name, name); }
    QString title() const { return textField(Title); }
    void setTitle(const QString &title) { setFieldValue(Title, title); }
    QString extension() const { return textField(Extension); }
    void setExtension(const QString &extension) { setFieldValue(Extension, extension); }
    QString fileKind() const { return textField(FileKind); }
    void setFileKind(const QString &kind) { setFieldValue(FileKind, kind); }
    QString fileType() const { return textField(FileType); }
    void setFileType(const QString &type) { setFieldValue(FileType, type); }
    QString slipNumber() const { return textField(SlipNumber); }
    void setSlipNumber(const QString &number) { setFieldValue(SlipNumber, number); }
    QString contentString() const { return textField(ContentString); }
    void setContentString(const QString &text) { setFieldValue(ContentString, text); }
    // The number as stored: a double at creation, the file system's integer after an import.
    QVariant fileSize() const { return fieldValue(FileSize); }
    void setFileSize(const QVariant &size) { setFieldValue(FileSize, size); }
    QString comment() const { return textField(Comment); }
    void setComment(const QString &comment) { setFieldValue(Comment, comment); }
    QString note() const { return textField(Note); }
    void setNote(const QString &note) { setFieldValue(Note, note); }
    std::optional<Date> dateAdded() const { return dateField(DateAdded); }
    void setDateAdded(const Date &date) { setFieldValue(DateAdded, QVariant::fromValue(date)); }
    qint64 documentColorTag() const { return integerField(DocumentColorTag); }
    void setDocumentColorTag(qint64 tag) { setFieldValue(DocumentColorTag, tag); }
    bool isLocked() const { return booleanField(IsLocked); }
    void setIsLocked(bool locked) { setFieldValue(IsLocked, locked); }
    QStringList tags() const { return fieldValue(Tags).toStringList(); }
    void setTags(const QStringList &tags) { setFieldValue(Tags, tags); }
    // Where the record's text came from: absent while recognition never ran on it.
    enum class Recognition : qint64 { NotRun = 0, Recognized = 1, NothingFound = 2 };
    Recognition textRecognition() const { return Recognition(integerField(TextRecognition)); }
    void setTextRecognition(Recognition state) { setFieldValue(TextRecognition, qint64(state)); }

    // Locked itself or through its group.
    bool isFileLocked() const;
    // The tags joined by "," without blanks.
    QString tagsAsString() const;
    QString extensionUppercase() const;
    // The identifier of the group that holds the record.
    QString parentID() const;

    // Where the package entry and the preview lie; empty while the archive has never been saved.
    QString fileURL() const;
    QString imageURL() const;
    // Whether the stored copy is missing, unreadable or no longer matches its fingerprint;
    // evaluated afresh, hashing the archived bytes streamed from the entry.
    bool isFileCorrupted() const;
    // The archived bytes; nullopt when the entry cannot be read.
    std::optional<QByteArray> fileData() const;
    // The package entry on disk, for reading its values without loading it; nullptr and the
    // reason when the record has no readable entry in its own folder of the package.
    std::unique_ptr<StoredEntry> storedEntry(RecordFileError *error = nullptr) const;
    RecordImage quickLook() const;
    // The preview PNG beside the package entry, read without opening or checking the entry;
    // nullopt when it cannot be read.
    std::optional<QByteArray> storedPreview() const;
    RecordImage fileIcon() const;
    // The record as a block of text lines for the log: identifier, date added, voucher number,
    // file name and the state of its stored copy (logTextNew always says valid).
    QString logText() const;
    QString logTextNew() const;
    static DateTextFormatter shortDateFormatter();

    // The folder that holds plain copies of archived files for previews and dragging out.
    static QString applicationSupportDirectory();
    // Writes a fresh plain copy for the preview and answers its path (empty when it cannot be).
    QString previewItemURL() const;
    // What previewItemURL copies and where, for writing the copy with writePlainCopy on another
    // thread; an empty path when the record's name and extension make no file name.
    PlainCopyJob previewCopyJob() const;
    // A plain copy for dragging the record out, in a folder of its own named by its identifier,
    // written only when none exists there yet; answers its path (empty when the record's
    // identifier or name cannot name a file).
    QString fileRepresentationPath() const;
};
