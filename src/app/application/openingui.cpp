/*
 * Alerts go through the shared dialog presenter with no parent window. The termination request
 * comes from the application controller.
 */
#include "app/application/openingui.h"

#include "app/common/dialogpresenter.h"
#include "shell/applicationcontroller.h"

#include <QApplication>

int OpeningUi::runModalAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(nullptr, alert);
}

std::function<void()> OpeningUi::applicationTermination() const
{
    return m_application.terminationRequest();
}

void OpeningUi::beep()
{
    QApplication::beep();
}
