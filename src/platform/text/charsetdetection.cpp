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

QByteArray unmarkedUtf16Charset(QByteArrayView bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return {};
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), MaxGuessedBytes & ~qsizetype(1)));
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype i = 0; i < sample.size(); i += 2) {
        evenNuls += sample[i] == '\0';
        oddNuls += sample[i + 1] == '\0';
    }
    // A quarter of the characters from the first 256 code points is plenty of evidence; a few
    // NULs on the wrong side are characters whose low byte is zero (U+0100, U+4E00, …).
    const qsizetype pairs = sample.size() / 2;
    const auto oneSided = [pairs](qsizetype nuls, qsizetype others) {
        return nuls * 4 >= pairs && others * 20 <= nuls;
    };
    if (oneSided(oddNuls, evenNuls))
        return "UTF-16LE"_ba;
    if (oneSided(evenNuls, oddNuls))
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
