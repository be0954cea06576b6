#include "platform/text/charsetdetection.h"

#include <uchardet.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

// uchardet has made up its mind long before this; the rest of a large file only costs time.
constexpr qsizetype MaxGuessedBytes = qsizetype(4) << 20;

struct DetectorDeleter
{
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

} // namespace

QByteArray byteOrderMarkCharset(QByteArrayView bytes)
{
    // UTF-32LE first: its mark begins with the mark of UTF-16LE.
    if (bytes.startsWith("\xFF\xFE\x00\x00"_ba))
        return "UTF-32LE"_ba;
    if (bytes.startsWith("\x00\x00\xFE\xFF"_ba))
        return "UTF-32BE"_ba;
    if (bytes.startsWith("\xEF\xBB\xBF"_ba))
        return "UTF-8"_ba;
    if (bytes.startsWith("\xFF\xFE"_ba))
        return "UTF-16LE"_ba;
    if (bytes.startsWith("\xFE\xFF"_ba))
        return "UTF-16BE"_ba;
    return {};
}

QByteArray guessedCharset(QByteArrayView bytes)
{
    const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector)
        return {};
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), MaxGuessedBytes));
    if (uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QByteArray(uchardet_get_charset(detector.get()));
}

} // namespace vellora::text
