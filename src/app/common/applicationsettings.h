#pragma once

#include "values/helptext.h"

#include <QStringView>

// The application's own settings, which hold for every archive; the preferences window switches
// them. The help-links switch lives beside the help texts it governs (values/helptext.h).
inline constexpr QStringView disableAnimationKey = u"prefs_DisableAnimation";

// Views change at once instead of fading or zooming.
bool animationsDisabled();
