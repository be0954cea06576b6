#pragma once

#include <QString>
#include <QVariant>

// Shows a colour tag as the name of a coloured dot image; one way only.
class NumberToImageTransformer final
{
public:
    // 0 red, 1 orange, 2 yellow, 3 green, 4 blue, 5 purple, 6 grey; anything else, or no
    // value, shows no colour ("noDot").
    static QString transformedValue(const QVariant &colorTag);
};
