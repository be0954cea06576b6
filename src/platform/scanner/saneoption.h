#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sane/sane.h>
#include <sane/saneopts.h>

// Reading and setting a device's options by their well-known names; numbers are plain doubles
// whether the device keeps them as integers or fixed-point values.
namespace saneoption {

struct Found
{
    SANE_Int index;
    const SANE_Option_Descriptor *descriptor;
};

// The option when the device has it and it can be set now.
std::optional<Found> settable(SANE_Handle handle, const char *name);

std::optional<double> number(SANE_Handle handle, const Found &option);
QString text(SANE_Handle handle, const Found &option);
QStringList textChoices(const Found &option);
// The listed numbers; empty for a range, which `range` gives.
QList<double> numberChoices(const Found &option);
std::optional<std::pair<double, double>> range(const Found &option);

SANE_Status setNumber(SANE_Handle handle, const Found &option, double value);
SANE_Status setText(SANE_Handle handle, const Found &option, const QString &value);

} // namespace saneoption
