/*
 * Stores the last scan's settings under the "scanner" group of the user settings, with one key per
 * field. A key that was never written reads back as an empty string, as 0, or as a
 * default-constructed size.
 */
#include "platform/scanner/scansettingsstore.h"

#include "platform/system/usersettings.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto group = "scanner"_L1;

} // namespace

ScanSettings lastScanSettings()
{
    // Each call gets its own settings object, so the group opened here needs no endGroup before
    // the object is destroyed on return.
    const auto settings = userSettings();
    settings->beginGroup(group);
    ScanSettings last;
    last.device = settings->value("device"_L1).toString();
    last.resolution = settings->value("resolution"_L1).toInt();
    last.mode = settings->value("mode"_L1).toString();
    last.depth = settings->value("depth"_L1).toInt();
    last.source = settings->value("source"_L1).toString();
    last.area = settings->value("area"_L1).toSizeF();
    return last;
}

void rememberScanSettings(const ScanSettings &last)
{
    // The settings object is destroyed on return, which writes the values out.
    const auto settings = userSettings();
    settings->beginGroup(group);
    settings->setValue("device"_L1, last.device);
    settings->setValue("resolution"_L1, last.resolution);
    settings->setValue("mode"_L1, last.mode);
    settings->setValue("depth"_L1, last.depth);
    settings->setValue("source"_L1, last.source);
    settings->setValue("area"_L1, last.area);
}
