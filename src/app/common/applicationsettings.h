#pragma once

#include <QStringView>

// The application's own settings, which hold for every archive; the preferences window switches
// them.
inline constexpr QStringView disableAnimationKey = u"prefs_DisableAnimation";
inline constexpr QStringView disableHelpLinksKey = u"prefs_DisableHelpLinks";

// Views change at once instead of fading or zooming.
bool animationsDisabled();
// Text fields show no help signs and open no help from them.
bool helpLinksDisabled();
