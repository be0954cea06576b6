#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

// The texts of the help buttons and of the hints beside text fields, and the geometry of the
// message popover that shows them.

// The tags of the help buttons, by the window or sheet they explain; any other tag shows the
// general help text.
enum HelpTag : int {
    MainHelpTag = 0,
    DocumentHelpTag = 1,
    ScannerHelpTag = 2,
    GroupHelpTag = 3,
    BatchHelpTag = 4,
};

// The dictionary key of the help text behind a help button's tag; tags without a text of their
// own get the general one.
QString helpKeyForTag(int tag);

// The HTML of a help popover and of a hint: a small style frame, the text and the line that links
// to further help. Both are HTML fragments from the dictionary.
QString helpHtml(const QString &text, const QString &link);
QString hintHtml(const QString &text, const QString &link);

// The HTML as ISO Latin-1 bytes, parsed into styled text. A character beyond Latin-1 travels as a
// numeric character reference, so no translation loses a letter on the way. Needs a
// QGuiApplication.
QByteArray latin1Html(const QString &html);
std::unique_ptr<QTextDocument> styledTextFromHtml(const QString &html);

// The message popover: its text view sits 15 points in from each side, as wide as the maximum
// width and 5 % taller than the text needs (computed in single precision, as the sizes are
// stored).
constexpr qreal messagePopoverMargin = 15;
qreal messageTextViewHeight(qreal textHeight);
QSizeF messagePopoverContentSize(qreal textHeight, qreal maxWidth);
constexpr qreal helpPopoverMaxWidth = 600;
constexpr qreal hintPopoverMaxWidth = 229;

// Where a text field's hint icon sits: at the right end of the field when the text leaves room
// for it (the text's width plus 18 points), else just inside the field's top left corner.
QRectF hintTipRect(const QRectF &bounds, qreal neededTextWidth);
constexpr qreal hintIconSize = 16;
// The rectangle the hint popover points at: the icon's width, a little taller than the field.
QRectF hintPopoverAnchorRect(const QRectF &tipRect);

// The hint icon's opacity; none when it is not drawn.
struct HintFlags
{
    bool showHint = false;
    bool alwaysShowHint = false;
    bool isSetupHint = false;
};
std::optional<qreal> hintIconOpacity(const HintFlags &flags, bool pointerInside);

// The application setting that turns the hint icons and hint popovers off.
inline constexpr QStringView disableHelpLinksKey = u"prefs_DisableHelpLinks";
bool helpLinksDisabled();
