/*
 * Reads the animation switch from the user settings; an unset key reads as false.
 */
#include "app/common/applicationsettings.h"

#include "platform/system/usersettings.h"

bool animationsDisabled()
{
    return userSettings()->value(disableAnimationKey.toString()).toBool();
}
