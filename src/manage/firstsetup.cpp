// The first set-up of a new archive.
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "manage/textrecognitionqueue.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delays.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void MainView::mainViewDidLoad()
{
    // What was still unread when the archive was last closed is read now.
    m_recognition->setAutomatic(TextRecognitionQueue::Automatic::AsArchiveSays);
    m_recognition->queuePending();
    if (m_document.preferences()->isSetupDone())
        return;
    QTimer::singleShot(scaledDelay(360ms), this, [this] { m_ui.focusContainerTitle(); });
}

void MainView::letsDoIt()
{
    // By key, so that the change reaches the archive like an edit in the window.
    m_document.preferences()->setValue(u"isSetupDone", true);
    QTimer::singleShot(scaledDelay(360ms), this, [this] { saveArchive(); });
}
