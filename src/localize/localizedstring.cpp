/*
 * Passes non-empty base strings to the shared dictionary; empty ones return without touching it.
 */
#include "localize/localizedstring.h"

#include "localize/localizationdictionary.h"

QString localizedString(const QString &base)
{
    if (base.isEmpty())
        return base;
    return KVLocalizationDictionary::sharedLocalizationDictionary()->localizedStringForDictionaryString(base);
}
