#pragma once

#include "platform/plist/plistvalue.h"

#include <QHash>
#include <QString>

using LocalizationTable = QHash<QString, QString>;

// Builds the lookup table of one language from the bytes of a localisation dictionary
// file: base string → text, for every item whose text in that language is present. Items
// are taken in file order, so the last item with a base decides, and a later item without
// a text removes what an earlier one gave. Bytes that are no property list, a root that is
// no dictionary and items without a "base" text contribute nothing.
LocalizationTable localizationTableFromData(const QByteArray &data, const QString &language);

// The same for a file; a missing or unreadable file gives an empty table.
LocalizationTable localizationTableFromFile(const QString &path, const QString &language);

// Applies dictionary items to `table` in order, as the builders above do: an item with a text in
// the language sets its base, one without removes it. Laying the user's own dictionary over the
// installed one this way keeps the installed texts of bases that the user's copy does not know.
void addLocalizationItems(LocalizationTable &table, const vellora::plist::Array &items,
                          const QString &language);
