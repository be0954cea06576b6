/*
 * Builds a new collator on every call, from the locale in effect at that moment.
 */
#include "values/standardcollator.h"

#include <QLocale>

QCollator standardCollator()
{
    const QLocale system;
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
