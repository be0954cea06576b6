/*
 * Wraps dictionary fragments in a small style frame to make help and hint HTML, and turns that
 * HTML into Latin-1 bytes, with numeric character references for wider characters, before parsing
 * it into a QTextDocument. The rest computes the message popover's size, where the hint icon and
 * the popover anchor sit, and the icon's opacity, and reads the user setting named by
 * disableHelpLinksKey.
 */
#include "values/helptext.h"

#include "platform/system/usersettings.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The result is the frame, the text and the link, in that order, separated by single spaces.
QString framed(QStringView frame, const QString &text, const QString &link)
{
    return u"%1 %2 %3 <body>"_s.arg(frame, text, link);
}

} // namespace

QString helpKeyForTag(int tag)
{
    static const std::array<QString, 5> keys = {u"Info_Main"_s, u"Info_Document"_s, u"Info_Scanner"_s,
                                                u"Info_Group"_s, u"Info_Batch"_s};
    // Any tag outside 0 to 4, negative ones included, gets the general key: tag 4 gives
    // "Info_Batch", tag 5 gives "Info_Default".
    return tag >= 0 && tag < int(keys.size()) ? keys.at(std::size_t(tag)) : u"Info_Default"_s;
}

QString helpHtml(const QString &text, const QString &link)
{
    return framed(u"<head><style type=\"text/css\">body {background-color: transparent;font-size: 12px; "
                  u"}</style></head><body>",
                  text, link);
}

QString hintHtml(const QString &text, const QString &link)
{
    return framed(u"<head><style type=\"text/css\">body {background-color: transparent;font-size: "
                  u"12px;color: #424242;}</style></head><body>",
                  text, link);
}

QByteArray latin1Html(const QString &html)
{
    QByteArray bytes;
    bytes.reserve(html.size());
    for (qsizetype index = 0; index < html.size(); ++index) {
        // A high surrogate followed by a low one is read as one code point; an unpaired surrogate
        // stays a single unit, so it goes out as a reference to its own value.
        const char32_t code =
            html.at(index).isHighSurrogate() && index + 1 < html.size() && html.at(index + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(html.at(index), html.at(index + 1))
                : html.at(index).unicode();
        if (code <= 0xff) {
            bytes.append(char(code));
            continue;
        }
        // For example U+20AC gives "&#8364;". A code point above 0xffff took two units, so the
        // index also steps past the low surrogate.
        bytes.append("&#" + QByteArray::number(quint32(code)) + ';');
        if (code > 0xffff)
            ++index;
    }
    return bytes;
}

std::unique_ptr<QTextDocument> styledTextFromHtml(const QString &html)
{
    auto text = std::make_unique<QTextDocument>();
    // fromLatin1 maps each byte back to the same code point, so the parser sees the references and
    // expands them itself.
    text->setHtml(QString::fromLatin1(latin1Html(html)));
    return text;
}

qreal messageTextViewHeight(qreal textHeight)
{
    const float height = float(textHeight);
    // For example, a text height of 100 gives 100 + 5 = 105.
    return qreal(height + height / 100.0f * 5.0f);
}

QSizeF messagePopoverContentSize(qreal textHeight, qreal maxWidth)
{
    return {maxWidth + 2 * messagePopoverMargin,
            messageTextViewHeight(textHeight) + 2 * messagePopoverMargin};
}

QRectF hintTipRect(const QRectF &bounds, qreal neededTextWidth)
{
    // For example, bounds 200 wide and a text 150 wide need 168, so the rect starts 33 points in
    // from the left edge. Otherwise the field's whole rect is shifted by 2 and 1.
    const qreal needed = neededTextWidth + 18;
    if (needed <= bounds.width())
        return {bounds.x() + bounds.width() - needed + 1, bounds.y() + 1, needed, bounds.height()};
    return bounds.translated(2, 1);
}

QRectF hintPopoverAnchorRect(const QRectF &tipRect)
{
    return {tipRect.x(), tipRect.y(), hintIconSize, tipRect.height() + 4};
}

std::optional<qreal> hintIconOpacity(const HintFlags &flags, bool pointerInside)
{
    // Full opacity needs showHint together with either the pointer inside or alwaysShowHint; a
    // setup hint is faint otherwise.
    if ((pointerInside && flags.showHint) || (flags.showHint && flags.alwaysShowHint))
        return 1.0;
    if (flags.isSetupHint)
        return 0.2;
    return std::nullopt;
}

bool helpLinksDisabled()
{
    // Reads false when the setting is absent.
    return userSettings()->value(disableHelpLinksKey.toString(), false).toBool();
}
