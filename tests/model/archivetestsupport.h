/*
 * Helpers for the archive coder tests. sampleTree() builds a small container with groups, records
 * and a log entry. compareObjects() walks two object trees field by field, and objectWith() builds
 * an archived object value with its class chain. A test usually archives a tree, reads it back,
 * and passes the original and the result to compareObjects().
 */
#pragma once

// Shared by the tests of the two archive coders: a sample object tree and a field-by-field
// comparison of two trees.

#include "model/modelarchiving.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/velloralogobject.h"
#include "values/date.h"

#include <QTest>

#include <bit>

namespace archivetest {

using namespace Qt::StringLiterals;
using vellora::keyed::Entry;
using vellora::keyed::Value;

// Every field of both objects, compared by key (the lists recursively).
inline void compareObjects(const VelloraDatabaseObject &expected, const VelloraDatabaseObject &actual)
{
    QCOMPARE(actual.className(), expected.className());
    // The class names were checked first, so index i refers to the same field in both objects.
    for (qsizetype i = 0; i < qsizetype(expected.fields().size()); ++i) {
        const FieldSpec &field = expected.fields()[i];
        const QVariant want = expected.fieldValue(i);
        const QVariant got = actual.fieldValue(i);
        // A type mismatch, including one side absent and the other present, is caught before the
        // kind-specific comparison, and the message names the field's key.
        QVERIFY2(want.metaType() == got.metaType(), qPrintable(field.key.toString()));
        switch (field.kind) {
        case FieldKind::Groups: {
            // Child lists must match in length and then element by element, recursing into each
            // child.
            const auto a = want.value<VelloraGroupList>(), b = got.value<VelloraGroupList>();
            QCOMPARE(b.size(), a.size());
            for (qsizetype k = 0; k < a.size(); ++k)
                compareObjects(*a[k], *b[k]);
            break;
        }
        case FieldKind::Documents: {
            const auto a = want.value<VelloraDocumentList>(), b = got.value<VelloraDocumentList>();
            QCOMPARE(b.size(), a.size());
            for (qsizetype k = 0; k < a.size(); ++k)
                compareObjects(*a[k], *b[k]);
            break;
        }
        case FieldKind::Logs: {
            const auto a = want.value<VelloraLogObjectList>(), b = got.value<VelloraLogObjectList>();
            QCOMPARE(b.size(), a.size());
            for (qsizetype k = 0; k < a.size(); ++k)
                compareObjects(*a[k], *b[k]);
            break;
        }
        case FieldKind::Dictionary:
            QVERIFY2(want.value<Value>() == got.value<Value>(), qPrintable(field.key.toString()));
            break;
        case FieldKind::Date:
            // Bit for bit: a date survives a save unchanged.
            QCOMPARE(std::bit_cast<quint64>(got.value<Date>().secondsSinceReferenceDate()),
                     std::bit_cast<quint64>(want.value<Date>().secondsSinceReferenceDate()));
            break;
        default:
            QVERIFY2(want == got, qPrintable(field.key.toString()));
        }
        // A failed QCOMPARE inside a nested call only returns from that call, so each level stops
        // here and the first failure stays the reported one.
        if (QTest::currentTestFailed())
            return;
    }
}

inline std::shared_ptr<VelloraContainer> sampleTree()
{
    auto container = VelloraContainer::create();
    auto group = VelloraGroup::create();
    auto record = VelloraDocument::create();
    // Non-ASCII letters, a dash and an emoji outside the Basic Multilingual Plane test the text
    // encoding.
    record->setTitle(u"Rechnung März – Ölwechsel 🚗"_s);
    record->setTags({u"Kfz"_s, u"2026"_s});
    record->setFileSize(qint64(1024));
    // A fractional seconds value that only survives if the date keeps its full double.
    record->setFileDate(Date(1210536312.123456789));
    record->setIsLocked(true);
    auto second = VelloraDocument::create();
    second->setFileSize(QVariant()); // a field that is absent stays absent
    group->setDocuments({record, second});
    group->setGroupColorTag(0);
    auto entry = VelloraLogObject::create();
    // The log entry refers to the record by its uniqueID.
    entry->setLogKind(1);
    entry->setObjectUniqueID(record->uniqueID());
    // The second, empty group checks that a group with nothing in it survives.
    container->setGroups({group, VelloraGroup::create()});
    container->setLogs({entry});
    return container;
}

inline Value objectWith(const QString &className, QList<Entry> fields)
{
    // The class chain lists the class first, then its base classes up to NSObject.
    return Value::object({className, u"VelloraDatabaseObject"_s, u"NSObject"_s}, std::move(fields));
}

} // namespace archivetest
