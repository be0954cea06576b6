#pragma once

#include <QString>
#include <QStringList>

namespace vellora::recognition {

// The languages recognised when an archive names none.
inline constexpr QStringView DefaultLanguages = u"deu+eng";

// The language codes of a list such as "deu+eng", or empty when the list is malformed: only
// lower-case letters, digits and "_" make a code, so that no code can name a file outside the
// language data folder.
[[nodiscard]] QStringList languageCodes(const QString &languages);

// The folder that holds the language data: $TESSDATA_PREFIX when set, else the system's.
[[nodiscard]] QString languageDataFolder();

// Empty when every language of the list has its data installed; otherwise the message that says
// which does not and how to install it.
[[nodiscard]] QString missingLanguageData(const QString &languages);

} // namespace vellora::recognition
