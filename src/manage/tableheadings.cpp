/*
 * Answers heading roles from one untranslated base text, translating it on each call. Other roles
 * get nothing.
 */
#include "manage/tableheadings.h"

#include "localize/localizedstring.h"
#include "localize/relocalization.h"

QVariant headingData(QStringView base, bool shownAsText, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return shownAsText ? localizedString(base.toString()) : QString();
    case Qt::AccessibleTextRole:
        return localizedString(base.toString());
    case relocalization::baseTextRole:
        return base.toString();
    default:
        return {};
    }
}
