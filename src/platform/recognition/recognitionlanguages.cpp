/*
 * Checks a "+"-separated list of recognition language codes, finds the folder that holds the
 * language data, and reports which codes have no ".traineddata" file there. missingLanguageData
 * builds on the other two functions.
 */
#include "platform/recognition/recognitionlanguages.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora::recognition {

QStringList languageCodes(const QString &languages)
{
    // A code has 1 to 32 characters. "deu+eng" passes, while "deu++eng" holds an empty code and
    // "../x" holds dots and a slash, so either one makes the whole list empty.
    static const QRegularExpression code(u"^[a-z0-9_]{1,32}$"_s);
    const QStringList codes = languages.split(u'+');
    for (const QString &each : codes) {
        if (!code.match(each).hasMatch())
            return {};
    }
    return codes;
}

QString languageDataFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? u"/usr/share/tesseract-ocr/5/tessdata"_s : prefix;
}

QString missingLanguageData(const QString &languages)
{
    const QStringList codes = languageCodes(languages);
    if (codes.isEmpty())
        return u"\u201c%1\u201d is no list of recognition languages such as \u201cdeu+eng\u201d."_s.arg(
            languages);
    QStringList missing;
    for (const QString &each : codes) {
        // The folder is looked up again for each code, and a code counts as installed only when
        // its path names a regular file.
        if (!QFileInfo(languageDataFolder() + u'/' + each + u".traineddata"_s).isFile())
            missing.append(each);
    }
    if (missing.isEmpty())
        return {};
    // %3 is the first missing code, so "deu+fra" with neither installed names tesseract-ocr-deu.
    return u"Text recognition is off: no language data for %1 in %2 (the package tesseract-ocr-%3 "
           u"installs it)."_s.arg(missing.join(u", "_s), languageDataFolder(), missing.constFirst());
}

} // namespace vellora::recognition
