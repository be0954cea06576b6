/*
 * Registers the bundled icon resources so that lookups can find them.
 */
#include "icons/appresources.h"

#include <QtCore/qglobal.h>

void initAppResources()
{
    Q_INIT_RESOURCE(vellora_app_resources);
}
