/*
 * Maps the two print face names to font files in the resources, registers those files with the
 * application font database a single time, and builds fonts of one family with each face's weight;
 * it can also copy the files to the user's font folder.
 */
#include "print/printfonts.h"

#include "platform/system/durablewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Face
{
    QLatin1StringView faceName;
    QLatin1StringView fileName;
    QFont::Weight weight;
};

constexpr std::array faces{
    Face{"VodozIrev-Regular"_L1, "LiberationSans-Regular.ttf"_L1, QFont::Normal},
    Face{"VodozIrev-Bold"_L1, "LiberationSans-Bold.ttf"_L1, QFont::Bold},
};

QString resourcePath(const Face &face)
{
    return u":/vellora/fonts/"_s + face.fileName;
}

} // namespace

QString printFontFamily()
{
    return u"Liberation Sans"_s;
}

bool registerPrintFonts()
{
    // The lambda runs on the first call only; later calls return its stored result even if a face
    // failed.
    static const bool registered = [] {
        bool allRegistered = true;
        for (const Face &face : faces) {
            const int id = QFontDatabase::addApplicationFont(resourcePath(face));
            // A face counts only if loading succeeded and its file reports the expected family.
            allRegistered = allRegistered && id >= 0 &&
                            QFontDatabase::applicationFontFamilies(id).contains(printFontFamily());
        }
        return allRegistered;
    }();
    return registered;
}

std::optional<QFont> fontWithName(const QString &faceName, qreal pointSize)
{
    for (const Face &face : faces) {
        if (faceName == face.faceName) {
            // Registration is triggered before the font is made; its result is ignored, so a
            // failed load still yields a font of the family name.
            static_cast<void>(registerPrintFonts());
            QFont font(printFontFamily());
            font.setWeight(face.weight);
            font.setPointSizeF(pointSize);
            return font;
        }
    }
    return std::nullopt;
}

bool installPrintFonts()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        return false;
    const QString fontFolder = dataFolder + u"/fonts"_s;
    if (!QDir().mkpath(fontFolder))
        return false;

    bool allInstalled = true;
    for (const Face &face : faces) {
        const QString target = fontFolder + u'/' + face.fileName;
        if (QFileInfo::exists(target))
            continue;
        QFile source(resourcePath(face));
        // Putting allInstalled last keeps trying the remaining faces after a failed copy.
        allInstalled =
            source.open(QIODevice::ReadOnly) && writeFileDurably(target, source.readAll()) && allInstalled;
    }
    return allInstalled;
}

QFont systemFontOfSize(qreal pointSize, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}
