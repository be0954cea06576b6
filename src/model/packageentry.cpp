#include "model/packageentry.h"

#include "platform/keyed/keyedarchiver.h"
#include "platform/keyed/keyedunarchiver.h"

using namespace Qt::StringLiterals;
using vellora::keyed::Value;

namespace {

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

} // namespace

QByteArray encodePackageEntry(const PackageEntry &entry, QString *errorString)
{
    QList<vellora::keyed::Entry> entries{{u"data"_s, Value::data(entry.data)},
                                         {u"quickLook"_s, Value::data(entry.quickLook)}};
    if (entry.fileIcon)
        entries.append({u"fileIcon"_s, Value::data(*entry.fileIcon)});
    return vellora::keyed::archive(Value::dictionary(std::move(entries)), errorString);
}

std::optional<PackageEntry> decodePackageEntry(QByteArrayView bytes, QString *errorString)
{
    vellora::keyed::UnarchiveOptions options;
    const std::optional<Value> root = vellora::keyed::unarchive(bytes, options, errorString);
    if (!root)
        return std::nullopt;
    const Value *data = root->value(u"data");
    if (root->type() != Value::Type::Dictionary || !data || data->type() != Value::Type::Data) {
        fail(errorString, u"the entry holds no file bytes"_s);
        return std::nullopt;
    }
    PackageEntry entry;
    entry.data = data->toData();
    if (const Value *preview = root->value(u"quickLook"); preview && preview->type() == Value::Type::Data)
        entry.quickLook = preview->toData();
    if (const Value *icon = root->value(u"fileIcon"); icon && icon->type() == Value::Type::Data)
        entry.fileIcon = icon->toData();
    return entry;
}
