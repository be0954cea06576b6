#pragma once

#include <QString>

// The 43-character text that salts every record's fingerprint and the archive's seal. Archives
// can only be verified by a build that uses the same salt, so it never changes.
QString sealSalt();
