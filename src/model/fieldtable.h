#pragma once

#include <QStringView>
#include <QVariant>

#include <span>

// What an archived field holds, which decides how it is archived and which stored values are
// accepted when it is restored.
enum class FieldKind {
    Text,       // QString; archived as a string
    Date,       // Date; archived as NSDate
    Number,     // bool, qint64, float or double; archived as NSNumber of that kind
    Dictionary, // vellora::keyed::Value of a dictionary, kept as read; archived as NSMutableDictionary
    TextList,   // QStringList; archived as NSMutableArray of strings
    Groups,     // VelloraGroupList
    Documents,  // VelloraDocumentList
    Logs,       // VelloraLogObjectList
};

// One archived field: its key (also its name in the keyed setter), what it holds, and the value
// a newly created object starts with.
struct FieldSpec
{
    QStringView key;
    FieldKind kind;
    QVariant (*initialValue)();
};

// The fields of one class in archive order.
using FieldTable = std::span<const FieldSpec>;

// Index of a key in a table, or -1.
qsizetype fieldIndex(FieldTable table, QStringView key);
