#include "app/application/openingui.h"

#include "app/common/dialogpresenter.h"
#include "shell/applicationcontroller.h"

#include <QApplication>
#include <QPointer>

int OpeningUi::runModalAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(nullptr, alert);
}

void OpeningUi::terminateApplication()
{
    if (m_application)
        m_application->terminate();
}

std::function<void()> OpeningUi::applicationTermination() const
{
    return [application = QPointer<ApplicationController>(m_application)] {
        if (application)
            application->terminate();
    };
}

void OpeningUi::beep()
{
    QApplication::beep();
}
