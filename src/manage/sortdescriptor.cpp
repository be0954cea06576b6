#include "manage/sortdescriptor.h"

#include "model/velloradocument.h"
#include "model/vellorapreferences.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// The key of one record, read once per sort: monostate when the field is absent.
using KeyValue = std::variant<std::monostate, double, QCollatorSortKey, QString>;

QVariant recordField(const VelloraDocument &record, SortDescriptor::Key key)
{
    switch (key) {
    case SortDescriptor::Key::FileDate:
        return record.fieldValue(VelloraDocument::FileDate);
    case SortDescriptor::Key::DateAdded:
        return record.fieldValue(VelloraDocument::DateAdded);
    case SortDescriptor::Key::CreationDate:
        return record.fieldValue(VelloraDocument::CreationDate);
    case SortDescriptor::Key::ModificationDate:
        return record.fieldValue(VelloraDocument::ModificationDate);
    case SortDescriptor::Key::SlipNumber:
        return record.fieldValue(VelloraDocument::SlipNumber);
    case SortDescriptor::Key::Title:
        return record.fieldValue(VelloraDocument::Title);
    case SortDescriptor::Key::TagsAsString:
        // Derived from the list of tags, which may itself be absent.
        return record.fieldValue(VelloraDocument::Tags).isValid() ? QVariant(record.tagsAsString()) : QVariant();
    case SortDescriptor::Key::FileKind:
        return record.fieldValue(VelloraDocument::FileKind);
    case SortDescriptor::Key::FileSize:
        return record.fieldValue(VelloraDocument::FileSize);
    }
    return {};
}

KeyValue keyValue(const VelloraDocument &record, SortDescriptor::Key key, const QCollator &collator)
{
    const QVariant value = recordField(record, key);
    if (!value.isValid())
        return std::monostate();
    switch (key) {
    case SortDescriptor::Key::FileDate:
    case SortDescriptor::Key::DateAdded:
    case SortDescriptor::Key::CreationDate:
    case SortDescriptor::Key::ModificationDate:
        if (value.metaType() != QMetaType::fromType<Date>())
            return std::monostate();
        return value.value<Date>().secondsSinceReferenceDate();
    case SortDescriptor::Key::SlipNumber:
    case SortDescriptor::Key::Title:
        return collator.sortKey(value.toString());
    case SortDescriptor::Key::TagsAsString:
    case SortDescriptor::Key::FileKind:
        return value.toString();
    case SortDescriptor::Key::FileSize:
        return value.toDouble();
    }
    return std::monostate();
}

int sign(auto order)
{
    return (order > 0) - (order < 0);
}

// Absent keys (index 0) come first; present keys of one sort are all of the same type.
int compareKeys(const KeyValue &left, const KeyValue &right)
{
    if (left.index() != right.index())
        return sign(qsizetype(left.index()) - qsizetype(right.index()));
    if (const auto *number = std::get_if<double>(&left)) {
        const double other = std::get<double>(right);
        return *number < other ? -1 : (other < *number ? 1 : 0);
    }
    if (const auto *collationKey = std::get_if<QCollatorSortKey>(&left))
        return sign(collationKey->compare(std::get<QCollatorSortKey>(right)));
    if (const auto *text = std::get_if<QString>(&left))
        return sign(QString::compare(*text, std::get<QString>(right), Qt::CaseSensitive));
    return 0;
}

// The locale's collation with numbers by value. The C locale has no collation of its own and
// would compare code points, "10" before "9"; the root collation (English) stands in for it.
QCollator standardCollator()
{
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

SortDescriptor SortDescriptor::forSortOrder(qint64 sortOrder, bool ascending)
{
    static constexpr Key keys[] = {Key::FileDate,   Key::DateAdded, Key::CreationDate,
                                   Key::ModificationDate, Key::SlipNumber, Key::Title,
                                   Key::TagsAsString, Key::FileKind, Key::FileSize};
    const bool known = sortOrder >= 0 && sortOrder < qint64(std::size(keys));
    return {known ? keys[sortOrder] : Key::DateAdded, ascending};
}

SortDescriptor SortDescriptor::fromSettings(const VelloraPreferences &settings)
{
    return forSortOrder(settings.sortOrder(), settings.sortKind());
}

QString SortDescriptor::keyName() const
{
    switch (key) {
    case Key::FileDate:
        return u"fileDate"_s;
    case Key::DateAdded:
        return u"dateAdded"_s;
    case Key::CreationDate:
        return u"creationDate"_s;
    case Key::ModificationDate:
        return u"modificationDate"_s;
    case Key::SlipNumber:
        return u"slipNumber"_s;
    case Key::Title:
        return u"title"_s;
    case Key::TagsAsString:
        return u"tagsAsString"_s;
    case Key::FileKind:
        return u"fileKind"_s;
    case Key::FileSize:
        return u"fileSize"_s;
    }
    return {};
}

void sortRecords(VelloraDocumentList &records, const SortDescriptor &descriptor)
{
    const QCollator collator = standardCollator();
    std::vector<KeyValue> keys;
    keys.reserve(size_t(records.size()));
    for (const std::shared_ptr<VelloraDocument> &record : std::as_const(records))
        keys.push_back(keyValue(*record, descriptor.key, collator));

    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const int result = compareKeys(keys[size_t(left)], keys[size_t(right)]);
        return descriptor.ascending ? result < 0 : result > 0;
    });
    VelloraDocumentList sorted;
    sorted.reserve(records.size());
    for (const qsizetype index : order)
        sorted.append(records.at(index));
    records = std::move(sorted);
}
