#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// How the lists show a colour tag (a group's or a record's, as stored, absent included): the
// colour of its dot and the dot's name for those who cannot see it. Which tag means which dot is
// NumberToImageTransformer's table.

// An invalid colour for no colour.
QColor colorTagColor(const QVariant &colorTag);
// The colour as a list's decoration: nothing for no colour.
QVariant colorTagDecoration(const QVariant &colorTag);
// The localised name ("Red" … "Grey", "No colour").
QString colorTagName(const QVariant &colorTag);
// The dictionary base of that name.
QString colorTagNameBase(const QVariant &colorTag);
