#pragma once

#include <QCollator>

// The user's localised standard comparison: the current locale's order, letter case ignored and
// numbers inside the text compared by value ("9" before "10"). The C locale, which orders by code
// unit and ignores every option, compares as English instead.
QCollator standardCollator();
