/*
 * Toggles the archive window's preview panel and feeds it a plain copy of the selected record.
 * reloadData shows a state at once when no copy is needed or one is still in place; otherwise it
 * queues a copy on a one-thread pool, numbered from a shared atomic counter. copyWritten runs back
 * on this object's thread, records the copy's size and time, and shows it only while its number is
 * the latest. supersedePendingCopy advances the counter so that queued jobs skip.
 */
#include "manage/previewpanelcontrol.h"

#include "manage/mainviewui.h"
#include "model/velloradocument.h"
#include "platform/system/systemlog.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

PreviewPanelControl::PreviewPanelControl(MainViewUi &mainViewUi, PreviewPanelUi &panelUi, QObject *parent)
    : QObject(parent), m_mainViewUi(mainViewUi), m_panelUi(panelUi)
{
    // One copy at a time, in the order asked: the last one written is the one on disk.
    m_pool.setMaxThreadCount(1);
}

PreviewPanelControl::~PreviewPanelControl()
{
    // Request numbers start at 1, so storing 0 makes every queued job skip its write; waitForDone
    // then keeps the object alive until a running job, which captures this, has finished.
    m_latestRequest->store(0);
    m_pool.waitForDone();
}

void PreviewPanelControl::generateQuickLook()
{
    if (!m_mainViewUi.selectedDocument()) {
        m_mainViewUi.beep();
        return;
    }
    m_panelUi.focusDocumentsList();
    generateQuickLookForDocument();
}

void PreviewPanelControl::didPressSpacebarForTableView()
{
    if (m_mainViewUi.selectedDocument())
        generateQuickLookForDocument();
}

void PreviewPanelControl::generateQuickLookForDocument()
{
    if (m_panelUi.isPreviewPanelShown()) {
        m_panelUi.hidePreviewPanel();
        return;
    }
    m_panelUi.showPreviewPanel();
    reloadData();
}

int PreviewPanelControl::numberOfPreviewItems() const
{
    return m_mainViewUi.selectedDocument() ? 1 : 0;
}

PreviewPanelControl::CopyKey PreviewPanelControl::keyOf(const PlainCopyJob &job)
{
    return {job.source.packagePath, job.source.uniqueID, job.source.fingerprint, job.path};
}

bool PreviewPanelControl::isCopyInPlace(const CopyKey &key) const
{
    // A copy that another record of the same name wrote at the same path has a different key, so
    // it counts as not in place.
    const auto written = m_written.constFind(key.path);
    if (written == m_written.cend() || !(written->key == key))
        return false;
    // Changed or removed since it was written: it is written again.
    const QFileInfo file(key.path);
    return file.exists() && file.size() == written->size && file.lastModified() == written->modified;
}

void PreviewPanelControl::supersedePendingCopy()
{
    // Clearing the pending request makes a later reload of the same key start a new copy instead
    // of waiting for one that will not be shown.
    m_latestRequest->fetch_add(1);
    m_pendingRequest = 0;
}

void PreviewPanelControl::reloadData()
{
    const std::shared_ptr<VelloraDocument> record = m_mainViewUi.selectedDocument();
    if (!record) {
        supersedePendingCopy();
        m_panelUi.showPreviewItem({});
        return;
    }
    const QString fileName = record->name() + u'.' + record->extension();
    const PlainCopyJob job = record->previewCopyJob();
    const CopyKey key = keyOf(job);
    if (job.path.isEmpty()) {
        supersedePendingCopy();
        m_panelUi.showPreviewItem(
            {PreviewItem::State::Unavailable, {}, fileName, u"the record's name makes no file name"_s});
        return;
    }
    if (isCopyInPlace(key)) {
        supersedePendingCopy();
        m_panelUi.showPreviewItem({PreviewItem::State::Ready, key.path, fileName, {}});
        return;
    }
    // The same copy is already on its way.
    if (m_pendingRequest != 0 && m_pendingKey == key)
        return;

    // With the counter at 4, fetch_add answers 4 and this request is 5; any job still queued with
    // 4 then finds the counter moved and returns.
    const quint64 request = m_latestRequest->fetch_add(1) + 1;
    m_pendingRequest = request;
    m_pendingKey = key;
    m_pendingFileName = fileName;
    m_panelUi.showPreviewItem({PreviewItem::State::Preparing, {}, fileName, {}});
    m_pool.start([this, job, key, request, latest = m_latestRequest] {
        // Skipped when the selection moved on before its turn came.
        if (latest->load() != request)
            return;
        QString reason;
        const bool written = writePlainCopy(job, &reason);
        QMetaObject::invokeMethod(
            this, [this, request, key, written, reason] { copyWritten(request, key, written, reason); },
            Qt::QueuedConnection);
    });
}

void PreviewPanelControl::copyWritten(quint64 request, const CopyKey &key, bool written,
                                      const QString &reason)
{
    // A written copy is remembered even when superseded, so reselecting that record later can
    // reuse it; a failure forgets the path.
    if (written) {
        const QFileInfo file(key.path);
        m_written.insert(key.path, WrittenCopy{key, file.size(), file.lastModified()});
    } else {
        m_written.remove(key.path);
    }
    // Only the latest request updates the panel.
    if (request != m_latestRequest->load())
        return;
    m_pendingRequest = 0;
    if (written) {
        m_panelUi.showPreviewItem({PreviewItem::State::Ready, key.path, m_pendingFileName, {}});
    } else {
        qCWarning(velloraLog).noquote() << "No preview copy of" << m_pendingFileName << "-" << reason;
        m_panelUi.showPreviewItem({PreviewItem::State::Unavailable, {}, m_pendingFileName, reason});
    }
}
