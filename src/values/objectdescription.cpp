/*
 * Turns a QVariant into message text by its meta type. A Date is recognised in the default branch
 * by comparing meta types, since it has no fixed QMetaType constant. Anything else falls to
 * QVariant::toString.
 */
#include "values/objectdescription.h"

#include "values/date.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

QString objectDescription(const QVariant &value)
{
    if (!value.isValid())
        return u"(null)"_s;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a fraction; others with the shortest exact digits.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QStringList:
        return value.toStringList().join(u", "_s);
    default:
        if (value.metaType() == QMetaType::fromType<Date>()) {
            const QDateTime time = value.value<Date>().toDateTime();
            // Out-of-range dates give an invalid QDateTime and print as "(null)".
            return time.isValid() ? time.toUTC().toString(u"yyyy-MM-dd HH:mm:ss +0000"_s) : u"(null)"_s;
        }
        return value.toString();
    }
}
