/*
 * Loads one of the application's bundled PNG images from the resource folder as a square icon of
 * the requested size.
 */
#include "platform/preview/applicationimages.h"

#include "platform/preview/iconimage.h"

using namespace Qt::StringLiterals;

namespace vellora::preview {

QImage applicationImage(QStringView name, int pixelSize)
{
    return readIconImage(u":/vellora/images/"_s + name + u".png"_s, pixelSize);
}

} // namespace vellora::preview
