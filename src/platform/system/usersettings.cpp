/*
 * Each call returns a new QSettings owned by the caller.
 */
#include "platform/system/usersettings.h"

using namespace Qt::StringLiterals;

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(u"Halvyn"_s, u"Vellora"_s);
}
