#include "platform/text/charsetdecoding.h"

#include <QStringDecoder>
#include <QSysInfo>

#include <cerrno>
#include <iconv.h>

using namespace Qt::StringLiterals;

namespace vellora::text {

namespace {

QString invalidTextMessage(const QByteArray &charset)
{
    return u"The contents are not valid %1 text."_s.arg(QString::fromLatin1(charset));
}

std::optional<QString> decodeWithQt(QByteArrayView bytes, QStringConverter::Encoding encoding,
                                    InvalidBytes invalid, const QByteArray &charset, QString *errorString)
{
    // Stateless, so that a sequence cut off at the end counts as invalid instead of vanishing.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() && invalid == InvalidBytes::Fail) {
        if (errorString)
            *errorString = invalidTextMessage(charset);
        return std::nullopt;
    }
    return text;
}

// Owns an iconv conversion so that every return path closes it.
class Conversion final
{
public:
    explicit Conversion(const QByteArray &charset)
        : m_cd(::iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE",
                            charset.constData()))
    {}
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;
    ~Conversion()
    {
        if (isOpen())
            ::iconv_close(m_cd);
    }
    [[nodiscard]] bool isOpen() const noexcept { return m_cd != iconv_t(-1); }
    [[nodiscard]] iconv_t get() const noexcept { return m_cd; }

private:
    iconv_t m_cd;
};

std::optional<QString> decodeWithIconv(QByteArrayView bytes, InvalidBytes invalid, const QByteArray &charset,
                                       QString *errorString)
{
    const Conversion conversion(charset);
    if (!conversion.isOpen()) {
        if (errorString)
            *errorString = u"The text encoding %1 is not supported."_s.arg(QString::fromLatin1(charset));
        return std::nullopt;
    }
    QString text(bytes.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(text.data() + written);
        size_t outLeft = size_t(text.size() - written) * sizeof(QChar);
        const size_t result = ::iconv(conversion.get(), &in, &inLeft, &out, &outLeft);
        written = text.size() - qsizetype(outLeft / sizeof(QChar));
        if (result != size_t(-1))
            break;
        if (errno == E2BIG) {
            text.resize(text.size() * 2);
            continue;
        }
        if (invalid == InvalidBytes::Fail) {
            if (errorString)
                *errorString = invalidTextMessage(charset);
            return std::nullopt;
        }
        // An invalid sequence, or one cut off at the end: replace one byte and go on after it.
        if (written == text.size())
            text.resize(text.size() * 2);
        text[written++] = QChar::ReplacementCharacter;
        ++in;
        --inLeft;
        ::iconv(conversion.get(), nullptr, nullptr, nullptr, nullptr);
    }
    text.truncate(written);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<QString> decodeCharset(QByteArrayView bytes, const QByteArray &charset, InvalidBytes invalid,
                                     QString *errorString)
{
    // Qt's own decoders are faster and cover the sets that most files use. Its UTF-16 and
    // UTF-32 decoders let a lone surrogate or a cut-off last unit pass without an error,
    // though, so strict decoding of those goes to iconv.
    if (const std::optional<QStringConverter::Encoding> encoding =
            QStringConverter::encodingForName(charset.constData());
        encoding && *encoding != QStringConverter::System &&
        (invalid == InvalidBytes::Replace || *encoding == QStringConverter::Utf8 ||
         *encoding == QStringConverter::Latin1)) {
        return decodeWithQt(bytes, *encoding, invalid, charset, errorString);
    }
    return decodeWithIconv(bytes, invalid, charset, errorString);
}

QByteArray codePageCharset(int codePage)
{
    switch (codePage) {
    case 65001:
        return "UTF-8"_ba;
    case 10000:
        return "MACINTOSH"_ba;
    case 20127:
        return "ASCII"_ba;
    case 28591:
        return "ISO-8859-1"_ba;
    case 437:
    case 850:
    case 852:
    case 866:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        return "CP"_ba + QByteArray::number(codePage);
    default:
        return "CP1252"_ba;
    }
}

} // namespace vellora::text
