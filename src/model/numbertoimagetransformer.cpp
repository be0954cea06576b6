/*
 * Maps a colour tag to the name of a dot image by using it as an index into a fixed table of seven
 * names.
 */
#include "model/numbertoimagetransformer.h"

#include <array>

using namespace Qt::StringLiterals;

QString NumberToImageTransformer::transformedValue(const QVariant &colorTag)
{
    static constexpr std::array<QLatin1StringView, 7> dots{"redDot"_L1,   "orangeDot"_L1, "yellowDot"_L1,
                                                           "greenDot"_L1, "blueDot"_L1,   "purpleDot"_L1,
                                                           "grayDot"_L1};
    bool isNumber = false;
    const qlonglong tag = colorTag.toLongLong(&isNumber);
    // Tag 3 gives "greenDot", while 7, -1, an invalid variant or non-numeric text give "noDot".
    if (!colorTag.isValid() || !isNumber || tag < 0 || tag >= qlonglong(dots.size()))
        return u"noDot"_s;
    return dots[std::size_t(tag)];
}
