/*
 * Maps a stored colour tag to its dot. NumberToImageTransformer turns the tag into an image name,
 * which is looked up in a table of seven dots giving each dot's colour and display name. A tag
 * that matches no dot means no colour: an invalid QColor, an empty decoration and the "No colour"
 * name.
 */
#include "manage/colortags.h"

#include "localize/localizedstring.h"
#include "model/numbertoimagetransformer.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Dot
{
    QLatin1StringView image;
    QLatin1StringView color;
    QLatin1StringView name;
};

// The colour strings are colour names read by QColor, so the yellow dot is drawn as gold; the
// names are dictionary bases.
constexpr std::array<Dot, 7> dots{{
    {"redDot"_L1, "red"_L1, "Red"_L1},
    {"orangeDot"_L1, "orange"_L1, "Orange"_L1},
    {"yellowDot"_L1, "gold"_L1, "Yellow"_L1},
    {"greenDot"_L1, "limegreen"_L1, "Green"_L1},
    {"blueDot"_L1, "dodgerblue"_L1, "Blue"_L1},
    {"purpleDot"_L1, "mediumorchid"_L1, "Purple"_L1},
    {"grayDot"_L1, "gray"_L1, "Grey"_L1},
}};

const Dot *dotFor(const QVariant &colorTag)
{
    const QString image = NumberToImageTransformer::transformedValue(colorTag);
    for (const Dot &dot : dots) {
        if (dot.image == image)
            return &dot;
    }
    return nullptr;
}

} // namespace

QColor colorTagColor(const QVariant &colorTag)
{
    const Dot *dot = dotFor(colorTag);
    return dot ? QColor(dot->color) : QColor();
}

QVariant colorTagDecoration(const QVariant &colorTag)
{
    const QColor color = colorTagColor(colorTag);
    return color.isValid() ? QVariant(color) : QVariant();
}

QString colorTagName(const QVariant &colorTag)
{
    return localizedString(colorTagNameBase(colorTag));
}

QString colorTagNameBase(const QVariant &colorTag)
{
    const Dot *dot = dotFor(colorTag);
    // No dot yields the key of "No colour" rather than an empty name.
    return dot ? QString(dot->name) : localizationKey(u"No colour").toString();
}
