/*
 * Turns the archive's numeric sort setting into a key and a direction, and sorts record lists by
 * that key. sortRecords chooses, for each key, how a field value becomes a comparable value and
 * how two such values compare. It hands both to sortByKeys, which reads each key once, stably
 * sorts a vector of indices and rebuilds the list from that order.
 */
#include "manage/sortdescriptor.h"

#include "model/velloradocument.h"
#include "model/vellorapreferences.h"
#include "values/standardcollator.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Gives an invalid QVariant when the record has no value for the field, and sortByKeys treats that
// as an absent key.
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
        return record.fieldValue(VelloraDocument::Tags).isValid() ? QVariant(record.tagsAsString())
                                                                  : QVariant();
    case SortDescriptor::Key::FileKind:
        return record.fieldValue(VelloraDocument::FileKind);
    case SortDescriptor::Key::FileSize:
        return record.fieldValue(VelloraDocument::FileSize);
    }
    return {};
}

// Reads every record's key once, then orders the records by the keys; an absent key (nullopt)
// comes before every present one.
template <typename Value, typename Read, typename Compare>
void sortByKeys(VelloraDocumentList &records, bool ascending, Read read, Compare compare,
                SortDescriptor::Key key)
{
    // keys[i] belongs to records[i]. A reader may also give nullopt, as dateKey does for a value
    // that is not a Date.
    std::vector<std::optional<Value>> keys;
    keys.reserve(size_t(records.size()));
    for (const std::shared_ptr<VelloraDocument> &record : std::as_const(records)) {
        const QVariant value = recordField(*record, key);
        keys.push_back(value.isValid() ? read(value) : std::nullopt);
    }
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // For descending order the operands are swapped rather than the result inverted, so the order
    // stays strict and equal keys keep their order either way. The absent-first rule is swapped as
    // well. Example: keys [nullopt, 3, 1] give the order 0,2,1 ascending and 1,2,0 descending, so
    // absent keys come last when descending.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const std::optional<Value> &a = keys[size_t(ascending ? left : right)];
        const std::optional<Value> &b = keys[size_t(ascending ? right : left)];
        // Two absent keys compare as equal, so their records keep their relative order.
        if (!a || !b)
            return !a && b;
        return compare(*a, *b) < 0;
    });
    // Moved rather than copied: a copy of a record pointer writes to the record's shared count,
    // one more memory access per record to wait for.
    VelloraDocumentList sorted;
    sorted.reserve(records.size());
    for (const qsizetype index : order)
        sorted.append(std::move(records[index]));
    records = std::move(sorted);
}

std::optional<double> dateKey(const QVariant &value)
{
    // A value of any other type counts as absent rather than being converted.
    if (value.metaType() != QMetaType::fromType<Date>())
        return std::nullopt;
    return value.value<Date>().secondsSinceReferenceDate();
}

int compareNumbers(const double &left, const double &right)
{
    // The three-way result is built from less-than alone, so a NaN on either side compares as
    // equal.
    return left < right ? -1 : (right < left ? 1 : 0);
}

} // namespace

SortDescriptor SortDescriptor::forSortOrder(qint64 sortOrder, bool ascending)
{
    // A key's position in this table is its stored order number: 0 is the file date, 4 the slip
    // number, 8 the file size.
    static constexpr Key keys[] = {Key::FileDate,         Key::DateAdded,  Key::CreationDate,
                                   Key::ModificationDate, Key::SlipNumber, Key::Title,
                                   Key::TagsAsString,     Key::FileKind,   Key::FileSize};
    // Negative numbers and numbers of 9 or more, for example -1 or 9, fall back to the date added.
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
    switch (descriptor.key) {
    case SortDescriptor::Key::FileDate:
    case SortDescriptor::Key::DateAdded:
    case SortDescriptor::Key::CreationDate:
    case SortDescriptor::Key::ModificationDate:
        sortByKeys<double>(records, descriptor.ascending, dateKey, compareNumbers, descriptor.key);
        return;
    case SortDescriptor::Key::FileSize:
        // Sizes are converted without a type check, so every valid value counts as present.
        sortByKeys<double>(
            records, descriptor.ascending,
            [](const QVariant &value) { return std::optional(value.toDouble()); }, compareNumbers,
            descriptor.key);
        return;
    case SortDescriptor::Key::SlipNumber:
    case SortDescriptor::Key::Title: {
        // One collator serves the whole sort, and each value's collation key is computed once. The
        // comparator then compares these keys instead of collating strings on every comparison.
        const QCollator collator = standardCollator();
        sortByKeys<QCollatorSortKey>(
            records, descriptor.ascending,
            [&](const QVariant &value) { return std::optional(collator.sortKey(value.toString())); },
            [](const QCollatorSortKey &left, const QCollatorSortKey &right) { return left.compare(right); },
            descriptor.key);
        return;
    }
    case SortDescriptor::Key::TagsAsString:
    case SortDescriptor::Key::FileKind:
        // QString::compare here is case-sensitive and orders by UTF-16 code units.
        sortByKeys<QString>(
            records, descriptor.ascending,
            [](const QVariant &value) { return std::optional(value.toString()); },
            [](const QString &left, const QString &right) { return QString::compare(left, right); },
            descriptor.key);
        return;
    }
}
