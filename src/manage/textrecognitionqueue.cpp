/*
 * Runs text recognition for archive records on a thread pool and writes the results back on the
 * main thread. queueRecords turns records that need recognition into jobs, appends them to the
 * Shared deque under its mutex and starts workers for the free pool slots. Each worker takes jobs
 * until the deque is empty or cancelled, reads the stored file, recognizes it and posts apply back
 * as a queued call. m_queued blocks duplicate identifiers while their jobs are in flight.
 * m_outstanding counts jobs down to zero, and idle is emitted at zero.
 */
#include "manage/textrecognitionqueue.h"

#include "model/storedentry.h"
#include "model/velloradocument.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/recognition/recognitionlanguages.h"
#include "platform/system/systemlog.h"

#include <QMutex>
#include <QRunnable>
#include <QThread>

#include <atomic>
#include <deque>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::recognition::RecognizedFile;

namespace {

// A stored file larger than this is not read for recognition: it is read whole into memory.
constexpr quint64 MaxRecognizedFileSize = quint64(256) << 20;

// Recognition yields to the work the user waits for.
constexpr int WorkerNiceness = 10;

} // namespace

// A job carries copies of what the worker reads. The record is held only weakly, so that apply can
// tell whether it still exists.
struct TextRecognitionQueue::Job
{
    std::weak_ptr<VelloraDocument> record;
    QString identifier;
    QString packagePath;
    QString relativePath;
    QString extension;
    Scope scope = Scope::Pending;
};

// What the main thread and the workers share; the workers outlive nothing but this.
struct TextRecognitionQueue::Shared
{
    QMutex mutex;
    std::deque<Job> jobs;
    // Counts workers started and not yet ended. take lowers it under the lock as it lets a worker
    // end, so queueRecords sees the true number of free slots.
    int workers = 0;
    QString languages;
    std::atomic<bool> cancelled = false;

    // The next job, or nothing once the queue is empty or cancelled; then the asking worker ends.
    std::optional<Job> take()
    {
        QMutexLocker lock(&mutex);
        // The decision to end and the decrement happen under the same lock as queueRecords'
        // insert. A job appended just after a worker leaves therefore sees one more free slot and
        // gets a new worker.
        if (jobs.empty() || cancelled) {
            --workers;
            return std::nullopt;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }
};

class TextRecognitionQueue::Worker final : public QRunnable
{
public:
    Worker(std::shared_ptr<Shared> shared, QString languages, TextRecognitionQueue *receiver)
        : m_shared(std::move(shared)), m_languages(std::move(languages)), m_receiver(receiver)
    {}

    void run() override
    {
        setpriority(PRIO_PROCESS, id_t(gettid()), WorkerNiceness);
        QString error;
        const std::unique_ptr<vellora::recognition::TextRecognizer> recognizer =
            vellora::recognition::TextRecognizer::create(m_languages, &error);
        // A failed engine is reported once for each worker. That worker still drains jobs and
        // answers each as Cancelled, so apply counts it down.
        if (!recognizer) {
            QMetaObject::invokeMethod(
                m_receiver, [receiver = m_receiver, error] { receiver->engineFailed(error); },
                Qt::QueuedConnection);
        }
        while (std::optional<Job> job = m_shared->take()) {
            RecognizedFile result;
            if (recognizer)
                result = recognize(*job, *recognizer);
            else
                result.outcome = RecognizedFile::Outcome::Cancelled;
            QMetaObject::invokeMethod(
                m_receiver,
                [receiver = m_receiver, job = std::move(*job), result] { receiver->apply(job, result); },
                Qt::QueuedConnection);
        }
    }

private:
    RecognizedFile recognize(const Job &job, vellora::recognition::TextRecognizer &recognizer) const
    {
        const auto cancelled = [shared = m_shared.get()] { return shared->cancelled.load(); };
        RecognizedFile result;
        RecordFileError openError;
        QString error;
        const std::unique_ptr<StoredEntry> entry =
            StoredEntry::open(job.packagePath, job.relativePath, &openError);
        const std::optional<QByteArray> bytes =
            entry ? entry->read(entry->layout().data, MaxRecognizedFileSize, &error) : std::nullopt;
        if (!bytes) {
            // Not marked: a file that cannot be reached now (the archive moved or was deleted, the
            // entry not saved yet) is tried again by a later pass.
            result.outcome = RecognizedFile::Outcome::Cancelled;
            result.message = entry ? error : openError.message;
            return result;
        }
        return vellora::recognition::recognizeFile(*bytes, job.extension, recognizer, cancelled);
    }

    std::shared_ptr<Shared> m_shared;
    QString m_languages;
    TextRecognitionQueue *m_receiver;
};

TextRecognitionQueue::TextRecognitionQueue(Document &document, QObject *parent)
    : QObject(parent), m_document(&document), m_shared(std::make_shared<Shared>())
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TextRecognitionQueue::~TextRecognitionQueue()
{
    // Setting cancelled first lets running recognitions stop early and lets workers end at their
    // next take, so waitForDone does not work through the backlog.
    m_shared->cancelled = true;
    m_pool.waitForDone();
}

QString TextRecognitionQueue::languages() const
{
    // A language list set on the queue wins. Otherwise the archive setting is used, and the
    // default when the setting is empty or there are no preferences.
    if (!m_languages.isEmpty())
        return m_languages;
    const QString chosen = m_document && m_document->preferences()
                               ? m_document->preferences()->recognitionLanguages()
                               : QString();
    return chosen.isEmpty() ? vellora::recognition::DefaultLanguages.toString() : chosen;
}

bool TextRecognitionQueue::needsRecognition(const VelloraDocument &record, Scope scope)
{
    // A record with recognition NotRun but with text already present is skipped even under
    // Scope::All. Records already run are redone only under All.
    if (!vellora::recognition::isRecognizable(record.extension()))
        return false;
    if (record.textRecognition() == VelloraDocument::Recognition::NotRun)
        return record.contentString().trimmed().isEmpty();
    return scope == Scope::All;
}

void TextRecognitionQueue::queuePending()
{
    if (m_document)
        queuePending(m_document->allDocuments());
}

void TextRecognitionQueue::queuePending(const VelloraDocumentList &records)
{
    // Never blocks every pending pass, and AsArchiveSays defers to textRecognitionOff. Any other
    // mode queues regardless of the archive setting.
    if (m_automatic == Automatic::Never || !m_document || !m_document->preferences() ||
        (m_automatic == Automatic::AsArchiveSays && m_document->preferences()->textRecognitionOff()))
        return;
    queueRecords(records, Scope::Pending);
}

qsizetype TextRecognitionQueue::queueRecords(const VelloraDocumentList &records, Scope scope)
{
    const QString packagePath = m_document ? m_document->packagePath() : QString();
    if (packagePath.isEmpty())
        return 0;
    const QString chosen = languages();
    const QString missing = vellora::recognition::missingLanguageData(chosen);
    if (!missing.isEmpty()) {
        engineFailed(missing);
        return 0;
    }
    std::deque<Job> jobs;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        // m_queued is keyed by identifier, so a record already waiting or running is not queued
        // twice, even when it comes from another list.
        if (needsRecognition(*record, scope) && !m_queued.contains(record->uniqueID())) {
            m_queued.insert(record->uniqueID());
            jobs.push_back(
                {record, record->uniqueID(), packagePath, record->path(), record->extension(), scope});
        }
    }
    if (jobs.empty())
        return 0;
    m_lastError.clear();
    const qsizetype count = qsizetype(jobs.size());
    m_outstanding += count;
    int start = 0;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->jobs.insert(m_shared->jobs.end(), std::make_move_iterator(jobs.begin()),
                              std::make_move_iterator(jobs.end()));
        // Starts no more workers than there are free slots or waiting jobs. Example: with 8
        // threads, 3 workers and 10 waiting jobs, 5 are started; with 2 waiting jobs, 2 are
        // started.
        start = std::min(m_pool.maxThreadCount() - m_shared->workers, int(m_shared->jobs.size()));
        m_shared->workers += std::max(0, start);
    }
    for (int i = 0; i < start; ++i)
        m_pool.start(new Worker(m_shared, chosen, this));
    return count;
}

bool TextRecognitionQueue::isIdle() const
{
    return m_outstanding == 0;
}

void TextRecognitionQueue::apply(const Job &job, const RecognizedFile &result)
{
    // The identifier is freed whatever the outcome, so a later pass can queue the record again.
    m_queued.remove(job.identifier);
    const std::shared_ptr<VelloraDocument> record = job.record.lock();
    // A record deleted meanwhile is no longer the archive's record of that identifier.
    const bool current = record && m_document && m_document->itemForID(job.identifier) == record;
    // needsRecognition is checked again because the record may have gained text while the job ran.
    // A Cancelled result changes nothing, so a later pass tries that record again.
    if (current && result.outcome != RecognizedFile::Outcome::Cancelled &&
        needsRecognition(*record, job.scope)) {
        if (result.outcome == RecognizedFile::Outcome::Text) {
            record->setContentString(result.text);
            record->setTextRecognition(VelloraDocument::Recognition::Recognized);
        } else {
            // Read without text: marked, so that later passes do not read it again and again.
            if (record->textRecognition() == VelloraDocument::Recognition::Recognized)
                record->setContentString(QString());
            record->setTextRecognition(VelloraDocument::Recognition::NothingFound);
            if (result.outcome == RecognizedFile::Outcome::Unreadable)
                qCWarning(velloraLog, "Text recognition could not read %s: %s",
                          qUtf8Printable(record->name()), qUtf8Printable(result.message));
        }
        m_document->updateChangeCount(Document::ChangeDone);
        Q_EMIT recordDone(record, result.outcome, result.message);
    } else if (current && !result.message.isEmpty()) {
        qCWarning(velloraLog, "Text recognition could not reach %s: %s", qUtf8Printable(record->name()),
                  qUtf8Printable(result.message));
    }
    finishJob();
}

void TextRecognitionQueue::engineFailed(const QString &message)
{
    qCWarning(velloraLog, "%s", qUtf8Printable(message));
    m_lastError = message;
    qsizetype dropped = 0;
    {
        // Only jobs still waiting are dropped. Jobs already taken stay counted and end through
        // apply.
        QMutexLocker lock(&m_shared->mutex);
        for (const Job &job : m_shared->jobs)
            m_queued.remove(job.identifier);
        dropped = qsizetype(m_shared->jobs.size());
        m_shared->jobs.clear();
    }
    // failed is emitted before the count drops, so its handlers still see the dropped jobs as
    // outstanding.
    Q_EMIT failed(message);
    m_outstanding -= dropped;
    // Example: with 5 jobs outstanding, 2 taken and 3 dropped, the count becomes 2, and idle comes
    // from finishJob after the two applies.
    if (dropped > 0 && m_outstanding == 0)
        Q_EMIT idle();
}

void TextRecognitionQueue::finishJob()
{
    if (--m_outstanding == 0)
        Q_EMIT idle();
}
