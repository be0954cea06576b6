/*
 * Blocks in a local event loop until a text recognition queue goes idle, counting each record's
 * outcome into a tally and printing one progress line per record on standard error. Both
 * connections are made before the loop starts and are removed once it returns.
 */
#include "cli/recognitionrun.h"

#include "cli/command.h"
#include "manage/textrecognitionqueue.h"
#include "model/velloradocument.h"

#include <QEventLoop>

using namespace Qt::StringLiterals;
using vellora::recognition::RecognizedFile;

RecognitionTally waitForRecognition(TextRecognitionQueue &queue)
{
    RecognitionTally tally;
    // An idle queue returns an all-zero tally at once rather than entering a loop that would wait
    // for an idle signal.
    if (queue.isIdle())
        return tally;
    // The total is taken once, before the loop, and serves as the denominator of every progress
    // line, as in "Recognised 3/7".
    const qsizetype queued = queue.outstanding();
    QEventLoop loop;
    qsizetype done = 0;
    const QMetaObject::Connection progress = QObject::connect(
        &queue, &TextRecognitionQueue::recordDone,
        [&](const std::shared_ptr<VelloraDocument> &record, RecognizedFile::Outcome outcome,
            const QString &message) {
            ++done;
            QString state;
            switch (outcome) {
            case RecognizedFile::Outcome::Text:
                ++tally.withText;
                state = u"%1 characters"_s.arg(record->contentString().size());
                break;
            case RecognizedFile::Outcome::Unreadable:
                ++tally.unreadable;
                state = u"unreadable: "_s + message;
                break;
            // Every outcome other than Text and Unreadable counts as without text.
            default:
                ++tally.withoutText;
                state = u"no text"_s;
                break;
            }
            printError(u"Recognised %1/%2 %3 (%4)"_s.arg(done).arg(queued).arg(record->uniqueID(), state));
        });
    const QMetaObject::Connection finished =
        QObject::connect(&queue, &TextRecognitionQueue::idle, &loop, &QEventLoop::quit);
    loop.exec();
    // The lambda captures tally, done and loop by reference, and these end with this function, so
    // the connection must not outlive it.
    QObject::disconnect(progress);
    QObject::disconnect(finished);
    return tally;
}
