/*
 * Verifies the archive on a background queue while keeping the verifier's state on the main
 * thread. validateIntegrety first takes the database node, the salt and the package path, then a
 * serial queue job checks them. Every change to the flags and the verdict is posted back to the
 * main thread, and the job waits for it. Each verdict key is localized, stored, handed to the
 * document and announced with stateChanged. Any failure text or note is written to the integrity
 * log file in the documents folder.
 */
#include "integrity/integrityverifier.h"

#include "integrity/verification.h"
#include "localize/localizedstring.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delays.h"
#include "platform/system/dispatch.h"
#include "platform/system/durablewrite.h"
#include "platform/system/systemlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs `step` on the main thread and waits for it, as long as the verifier still exists.
template <typename Step> void onMainThread(const QPointer<IntegrityVerifier> &verifier, Step step)
{
    // BlockingQueuedConnection makes the calling thread wait until the main thread has run the
    // step. The pointer is checked there, just before the step, so a verifier deleted in the
    // meantime is skipped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [verifier, step] {
            if (verifier)
                step(*verifier);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace

IntegrityVerifier::IntegrityVerifier(Document &document, QObject *parent)
    : QObject(parent), m_document(document)
{}

QString IntegrityVerifier::integrityLogPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           u"/Vellora_Integrity_Log.txt"_s;
}

bool IntegrityVerifier::writeIntegrityLog(const QString &failureText, QString *errorString)
{
    const QString path = integrityLogPath();
    // A new home folder may have no documents folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileDurably(path, failureText.toUtf8(), errorString);
}

void IntegrityVerifier::setVerdict(const QString &key)
{
    m_integrityString = localizedString(key);
    m_document.setIntegrityString(m_integrityString);
    Q_EMIT stateChanged();
}

void IntegrityVerifier::validateIntegrety()
{
    // Without preferences, or when they say validation is not possible, no check runs. The
    // validating text shows for the delay scaledDelay gives for 1080 ms, then the new-archive text
    // replaces it. The timer is tied to this object, so it does not fire once the verifier is
    // destroyed.
    if (!m_document.preferences() || !m_document.preferences()->validationPosssible()) {
        setVerdict(u"INTEGRITY_STRING_VALIDATING"_s);
        QTimer::singleShot(scaledDelay(1080ms), this, [this] { setVerdict(u"INTEGRITY_STRING_NEW"_s); });
        return;
    }

    m_isValidating = true;
    Q_EMIT stateChanged();
    // What the check needs is taken now, on the main thread: a later save replaces the database
    // node rather than changing it.
    const vellora::FileWrapper::Pointer database = m_document.storedDatabase();
    const QString salt = m_document.sealSalt();
    const QString packagePath = m_document.packagePath();
    const QPointer<IntegrityVerifier> verifier(this);
    KVDispatch::sharedQueues().serialQueue().start([=] {
        // The result is cleared and the verdict set to validating before the check starts. The
        // worker waits for that, so this reset cannot arrive after the final verdict.
        onMainThread(verifier, [](IntegrityVerifier &self) {
            self.m_isDataInteger = false;
            self.setVerdict(u"INTEGRITY_STRING_VALIDATING"_s);
        });
        const VerificationReport report = verifyArchive(database, salt, packagePath);
        onMainThread(verifier,
                     [intact = report.intact, verdict = verdictKey(report)](IntegrityVerifier &self) {
                         self.m_isValidating = false;
                         self.m_isDataInteger = intact;
                         self.setVerdict(verdict);
                     });
        // After a clean check the log file is left as it is. Otherwise it gets the failure text
        // followed by one line per note, so an intact archive with two unreferenced folders writes
        // just those two lines.
        if (report.intact && report.notes.isEmpty())
            return;
        QString text = report.failureText;
        for (const QString &note : report.notes)
            text += note + u"\n"_s;
        QString error;
        if (!writeIntegrityLog(text, &error))
            qCWarning(velloraLog, "Integrity Log Error: %s", qUtf8Printable(error));
    });
}
