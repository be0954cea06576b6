#include "localize/localizationtable.h"

#include "platform/plist/plistio.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace vellora;

LocalizationTable localizationTableFromData(const QByteArray &data, const QString &language)
{
    LocalizationTable table;
    const std::optional<plist::Value> root = plist::read(data);
    if (!root || root->type() != plist::Type::Dictionary)
        return table;
    const plist::Value *items = root->toDictionary().value(u"baseItems");
    if (!items)
        return table;

    for (const plist::Value &item : items->toArray()) {
        const plist::Dictionary fields = item.toDictionary();
        const plist::Value *base = fields.value(u"base");
        if (!base || base->type() != plist::Type::String)
            continue;
        const plist::Value *text = fields.value(language);
        if (text && text->type() == plist::Type::String)
            table.insert(base->toString(), text->toString());
        else
            table.remove(base->toString());
    }
    return table;
}

LocalizationTable localizationTableFromFile(const QString &path, const QString &language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return localizationTableFromData(file.readAll(), language);
}
