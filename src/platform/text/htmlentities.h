#pragma once

#include <QStringView>

#include <optional>

namespace vellora::text {

// The character of a named HTML character reference ("auml" for &auml;), or nullopt for a name
// HTML 4 does not define.
[[nodiscard]] std::optional<char16_t> htmlEntity(QStringView name);

} // namespace vellora::text
