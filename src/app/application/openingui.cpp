#include "app/application/openingui.h"

#include "app/common/dialogpresenter.h"
#include "shell/applicationcontroller.h"

#include <QApplication>

int OpeningUi::runModalAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(nullptr, alert);
}

void OpeningUi::terminateApplication()
{
    if (m_application)
        m_application->terminate();
}

void OpeningUi::beep()
{
    QApplication::beep();
}
