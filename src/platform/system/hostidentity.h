#pragma once

#include <QString>

// Who holds an archive open: this computer's name, a blank, and the full name of the logged-in
// user in parentheses, e.g. "buero-pc (Erika Mustermann)". The full name comes from the
// account's GECOS field; an account without one shows its login name.
QString currentHostText();
