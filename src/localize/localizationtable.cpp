/*
 * Turns the items of a dictionary property list into a base-to-text hash for one language. Both
 * builders parse, then share addLocalizationItems, which also lays further items over an existing
 * table.
 */
#include "localize/localizationtable.h"

#include "platform/plist/plistio.h"

#include <QFile>

using namespace vellora;

LocalizationTable localizationTableFromData(const QByteArray &data, const QString &language)
{
    LocalizationTable table;
    // Parse errors are not reported; any unusable input simply yields an empty table.
    const std::optional<plist::Value> root = plist::read(data);
    const plist::Dictionary *fields = root ? root->dictionaryPtr() : nullptr;
    const plist::Value *items = fields ? fields->value(u"baseItems") : nullptr;
    if (!items || !items->arrayPtr())
        return table;

    addLocalizationItems(table, *items->arrayPtr(), language);
    return table;
}

LocalizationTable localizationTableFromFile(const QString &path, const QString &language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return localizationTableFromData(file.readAll(), language);
}

void addLocalizationItems(LocalizationTable &table, const plist::Array &items, const QString &language)
{
    for (const plist::Value &item : items) {
        const plist::Dictionary *itemFields = item.dictionaryPtr();
        if (!itemFields)
            continue;
        const plist::Value *base = itemFields->value(u"base");
        // Items whose base is missing or not a string are skipped and leave the table as it was.
        if (!base || base->type() != plist::Type::String)
            continue;
        const plist::Value *text = itemFields->value(language);
        // A present string is stored even when empty. Anything else removes the base: an installed
        // "Open" → "Öffnen" is dropped when a later item for "Open" has no "de" string.
        if (text && text->type() == plist::Type::String)
            table.insert(base->toString(), text->toString());
        else
            table.remove(base->toString());
    }
}
