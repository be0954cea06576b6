#pragma once

#include <QString>

#include <optional>

// Pieces of the XML property-list format shared by its reader and writer.
namespace vellora::plist::xmlplist {

// The key of the one-entry dictionary that stands for a UID, since XML has no UID element.
inline constexpr QStringView UidKey = u"CF$UID";

// Dates are whole seconds in UTC, "YYYY-MM-DDTHH:MM:SSZ", counted from 2001-01-01T00:00:00Z.
[[nodiscard]] std::optional<double> parseDate(QStringView text);
[[nodiscard]] std::optional<QString> formatDate(double secondsSince2001);

} // namespace vellora::plist::xmlplist
