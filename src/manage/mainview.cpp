#include "manage/mainview.h"

#include "localize/localizedstring.h"
#include "manage/exportrunner.h"
#include "manage/mainviewui.h"
#include "manage/textrecognitionqueue.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delays.h"
#include "print/exportsummarypdf.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

MainView::MainView(Document &document, MainViewUi &ui, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_ui(ui)
    , m_summaryBuilder(exportSummaryPDF)
    , m_recognition(new TextRecognitionQueue(document, this))
{}

MainView::~MainView()
{
    delete m_exportRunner;
}

std::shared_ptr<VelloraGroup> MainView::currentGroup() const
{
    return m_ui.currentGroup();
}

bool MainView::refuseBeforeFirstSave()
{
    if (m_document.preferences()->isFirstSaveDone())
        return false;
    m_ui.runAlert({AlertRequest::Style::Critical,
                   localizedString(u"Error!"_s),
                   localizedString(u"You need to name and save the current Vellora document first."_s),
                   {localizedString(u"OK"_s)}});
    // Then the save asks where the archive goes.
    QTimer::singleShot(scaledDelay(360ms), this, [this] { saveArchive(); });
    return true;
}

void MainView::refuseFileFormat()
{
    m_ui.runAlert({AlertRequest::Style::Critical,
                   localizedString(u"Error!"_s),
                   localizedString(u"File format not supported."_s),
                   {localizedString(u"OK"_s)}});
    m_ui.setBusy(false);
}

bool MainView::saveArchive()
{
    m_document.updateChangeCount(Document::ChangeDone);
    QString error;
    if (m_document.saveDocument(&error))
        return true;
    // The user who closes the save panel of a new archive knows that it was not saved.
    if (error == localizedString(u"SAVE_CANCELLED"_s))
        return false;
    // The road goes on: what it brought in stays in memory, marked as changed, for the next save.
    m_ui.runAlert({AlertRequest::Style::Warning,
                   localizedString(u"Error!"_s),
                   u"%1\n\n(%2)"_s.arg(localizedString(u"ARCHIVE_NOT_SAVED_ALERT"_s), error),
                   {localizedString(u"OK"_s)}});
    return false;
}

void MainView::appendToCurrentGroup(const VelloraDocumentList &records)
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (!group)
        return;
    group->setDocuments(group->documents() + records);
    Q_EMIT documentCountChanged(group);
    // Imported files lie in the saved package by now, where recognition reads them.
    m_recognition->queuePending(records);
}
