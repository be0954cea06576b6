#pragma once

#include "model/modeltypes.h"
#include "platform/recognition/recognizedfile.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <memory>

class Document;

// Recognises the text of an archive's scans, photos and image-only PDFs in the background and
// writes it into each record's contentString, the text that search reads. The archived files are
// only read. Work runs on one low-priority thread per core and never blocks the main thread; each
// result arrives on the main thread, where the record gets its text and the archive is marked
// changed so that it is saved as usual. A record deleted meanwhile is skipped; what is pending when
// the queue is destroyed is left unmarked and found again by the next pass.
class TextRecognitionQueue final : public QObject
{
    Q_OBJECT

public:
    enum class Scope {
        // Records without text that recognition has not read yet.
        Pending,
        // Also the records whose text came from recognition, read again. Text that a file carries
        // itself (a PDF's text layer, a word processor's document) is never replaced.
        All,
    };

    // When passes start by themselves (queuePending()).
    enum class Automatic {
        Never,
        // Unless the archive's settings switch recognition off.
        AsArchiveSays,
        Always,
    };

    explicit TextRecognitionQueue(Document &document, QObject *parent = nullptr);
    // Stops the work: the page being read is abandoned.
    ~TextRecognitionQueue() override;

    void setAutomatic(Automatic automatic) { m_automatic = automatic; }
    // The languages to recognise ("deu+eng"); empty for the archive's setting or the default.
    void setLanguages(const QString &languages) { m_languages = languages; }
    QString languages() const;

    // Whether recognition would read the record in this scope.
    static bool needsRecognition(const VelloraDocument &record, Scope scope);

    // Queues the records of the archive (or these of its records) that need recognition, when passes
    // start by themselves.
    void queuePending();
    void queuePending(const VelloraDocumentList &records);
    // Queues these records (those that need it in `scope`); answers how many were queued. None
    // when the language data is missing: lastError() then says so.
    qsizetype queueRecords(const VelloraDocumentList &records, Scope scope);

    bool isIdle() const;
    // How many records are queued or being read.
    qsizetype outstanding() const { return m_outstanding; }
    // Why the last pass could not start or stopped early; empty when nothing went wrong.
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // The record's result has been applied (for NoText and Unreadable the record is marked as read
    // without text; `message` says why an unreadable one could not be read).
    void recordDone(const std::shared_ptr<VelloraDocument> &record,
                    vellora::recognition::RecognizedFile::Outcome outcome, const QString &message);
    // The engine could not start; nothing more is recognised in this pass.
    void failed(const QString &message);
    // Nothing is queued or being read any more.
    void idle();

private:
    struct Job;
    struct Shared;
    class Worker;

    void apply(const Job &job, const vellora::recognition::RecognizedFile &result);
    void engineFailed(const QString &message);
    void finishJob();

    // The window may let go of the archive before of this queue.
    QPointer<Document> m_document;
    Automatic m_automatic = Automatic::Never;
    QString m_languages;
    QString m_lastError;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_outstanding = 0;
    // Identifiers of the records queued or being read, so that no record is queued twice.
    QSet<QString> m_queued;
    QThreadPool m_pool;
};
