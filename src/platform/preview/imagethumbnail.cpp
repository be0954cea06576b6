#include "platform/preview/imagethumbnail.h"

#include "platform/preview/fittedread.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace vellora::preview {

namespace {

// Formats without scaled decoding (PNG among them) are decoded whole before scaling; this caps
// that at an 8192 × 8192 RGBA picture, so a huge or lying header fails fast instead of taking
// gigabytes.
constexpr int decodeLimitMiB = 256;

} // namespace

bool isReadableImageType(const QMimeType &type)
{
    // Asked once per imported file, mostly for a handful of types; the answer for a type does not
    // change while the image plugins stay loaded.
    static QMutex mutex;
    static QHash<QString, bool> answers;
    const QMutexLocker locker(&mutex);
    const auto known = answers.constFind(type.name());
    if (known != answers.cend())
        return *known;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    const bool answer = std::any_of(readable.cbegin(), readable.cend(), [&type](const QByteArray &name) {
        return type.inherits(QString::fromLatin1(name));
    });
    answers.insert(type.name(), answer);
    return answer;
}

QImage imageThumbnail(const QString &path, int pixelSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeLimitMiB);
    return readFitted(reader, pixelSize, Enlarge::No);
}

} // namespace vellora::preview
