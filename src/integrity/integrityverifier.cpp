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
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs `step` on the main thread and waits for it, as long as the verifier still exists.
template <typename Step> void onMainThread(const QPointer<IntegrityVerifier> &verifier, Step step)
{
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

void IntegrityVerifier::setVerdict(const QString &key)
{
    m_integrityString = localizedString(key);
    m_document.setIntegrityString(m_integrityString);
    Q_EMIT stateChanged();
}

void IntegrityVerifier::validateIntegrety(const QString &sealedBytesDigest)
{
    if (!m_document.preferences() || !m_document.preferences()->validationPosssible()) {
        setVerdict(u"INTEGRITY_STRING_VALIDATING"_s);
        QTimer::singleShot(scaledDelay(1080ms), this, [this] { setVerdict(u"INTEGRITY_STRING_NEW"_s); });
        return;
    }

    m_isValidating = true;
    Q_EMIT stateChanged();
    // What the check needs is taken now, on the main thread; the records read their own fields
    // atomically while the check runs.
    const QString companyString = m_document.companyString();
    const QString salt = m_document.sealSalt();
    const QString packagePath = m_document.packagePath();
    const VelloraDocumentList records = m_document.allDocuments();
    const QPointer<IntegrityVerifier> verifier(this);
    KVDispatch::sharedQueues().serialQueue().start([=] {
        onMainThread(verifier, [](IntegrityVerifier &self) {
            self.m_isDataInteger = false;
            self.setVerdict(u"INTEGRITY_STRING_VALIDATING"_s);
        });
        const VerificationReport report =
            verifyArchive(sealedBytesDigest, companyString, salt, packagePath, records);
        onMainThread(verifier, [intact = report.intact](IntegrityVerifier &self) {
            self.m_isValidating = false;
            self.m_isDataInteger = intact;
            self.setVerdict(intact ? u"INTEGRITY_STRING_DATABASE_VALID"_s
                                   : u"INTEGRITY_STRING_DATABASE_CORRUPT"_s);
        });
        if (report.intact && report.notes.isEmpty())
            return;
        QString text = report.failureText;
        for (const QString &note : report.notes)
            text += note + u"\n"_s;
        QString error;
        if (!writeFileDurably(integrityLogPath(), text.toUtf8(), &error))
            qCWarning(velloraLog, "Integrity Log Error: %s", qUtf8Printable(error));
    });
}
