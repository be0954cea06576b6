#include "print/placeholdersubstitution.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The style of a placeholder's first character, which the inserted text takes over.
struct PlaceholderStyle
{
    QTextCharFormat charFormat;
    QTextBlockFormat blockFormat;
    QFont font; // the effective font: format properties over the document's default font
};

PlaceholderStyle styleAt(QTextDocument &document, qsizetype position)
{
    QTextCursor cursor(&document);
    // A cursor reports the format of the character before it.
    cursor.setPosition(int(position + 1));
    PlaceholderStyle style{cursor.charFormat(), cursor.blockFormat(), {}};
    style.font = style.charFormat.font().resolve(document.defaultFont());
    return style;
}

// Family and size come from the placeholder; the run keeps its own traits (bold, italic) on top of
// the placeholder's, its own decorations, and takes the placeholder's colour and kerning.
QTextCharFormat restyledRun(const QTextCharFormat &run, const PlaceholderStyle &placeholder)
{
    QFont font = placeholder.font;
    if (run.fontWeight() > font.weight())
        font.setWeight(QFont::Weight(run.fontWeight()));
    if (run.fontItalic())
        font.setItalic(true);

    QTextCharFormat format = run;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setUnderlineStyle(run.underlineStyle());
    format.setFontStrikeOut(run.fontStrikeOut());
    format.setFontOverline(run.fontOverline());
    if (placeholder.charFormat.hasProperty(QTextFormat::ForegroundBrush))
        format.setForeground(placeholder.charFormat.foreground());
    if (placeholder.charFormat.hasProperty(QTextFormat::FontKerning))
        format.setFontKerning(placeholder.charFormat.fontKerning());
    return format;
}

// Replaces the cursor's selection by the styled value, run by run; new paragraphs take the
// placeholder's paragraph style.
void insertStyled(QTextCursor &cursor, const QTextDocument &value, const PlaceholderStyle &placeholder)
{
    cursor.removeSelectedText();
    for (QTextBlock block = value.begin(); block.isValid(); block = block.next()) {
        if (block != value.begin())
            cursor.insertBlock(placeholder.blockFormat, placeholder.charFormat);
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextFragment fragment = run.fragment();
            if (fragment.isValid())
                cursor.insertText(fragment.text(), restyledRun(fragment.charFormat(), placeholder));
        }
    }
}

bool touchesLiteralText(const QTextDocument &document, qsizetype position, qsizetype length)
{
    const qsizetype end = position + length;
    for (QTextBlock block = document.findBlock(int(position)); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextFragment fragment = run.fragment();
            if (fragment.position() < end && fragment.position() + fragment.length() > position &&
                fragment.charFormat().boolProperty(literalTextProperty))
                return true;
        }
    }
    return false;
}

// The first occurrence of the placeholder at or after `from` that lies wholly outside literal text.
qsizetype findPlaceholder(const QTextDocument &document, const QString &text, const QString &placeholder,
                          qsizetype from)
{
    qsizetype position = text.indexOf(placeholder, from, Qt::CaseInsensitive);
    while (position >= 0 && touchesLiteralText(document, position, placeholder.size()))
        position = text.indexOf(placeholder, position + 1, Qt::CaseInsensitive);
    return position;
}

} // namespace

QString placeholderForName(const QString &name)
{
    return u"<"_s + name + u"/>"_s;
}

void substituteVariables(QTextDocument &document, const QVariantMap &variables)
{
    for (auto entry = variables.cbegin(); entry != variables.cend(); ++entry) {
        if (!document.toRawText().contains(u'<'))
            return;
        replaceText(document, placeholderForName(entry.key()), entry.value());
    }
}

void replaceText(QTextDocument &document, const QString &placeholder, const QVariant &value)
{
    std::unique_ptr<QTextDocument> styledValue;
    QString valueText;
    if (value.metaType() == QMetaType::fromType<QTextDocumentFragment>()) {
        styledValue = std::make_unique<QTextDocument>();
        QTextCursor(styledValue.get()).insertFragment(value.value<QTextDocumentFragment>());
        valueText = styledValue->toPlainText();
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        valueText = value.toString();
    } else {
        return;
    }
    if (placeholder.isEmpty())
        return;

    // A copy of the document's characters, position for position, kept in step with every edit so
    // that a search does not have to read the whole document again.
    QString text = document.toRawText();
    qsizetype position = findPlaceholder(document, text, placeholder, 0);
    if (position < 0)
        return;

    const bool recursive = valueText.contains(placeholder, Qt::CaseInsensitive);
    // Placeholders that overlap themselves (a name such as "/>b<") can make the replacements feed
    // each other without end; no finite text needs more replacements than it has characters.
    qsizetype replacementsLeft = text.size() + 1;

    QTextCursor cursor(&document);
    cursor.beginEditBlock(); // one relayout at the end instead of one per replacement
    while (position >= 0) {
        const PlaceholderStyle style = styleAt(document, position);
        cursor.setPosition(int(position));
        cursor.setPosition(int(position + placeholder.size()), QTextCursor::KeepAnchor);
        if (recursive || --replacementsLeft < 0) {
            cursor.insertText(u"Error: Recursion"_s, style.charFormat);
            break;
        }
        if (styledValue)
            insertStyled(cursor, *styledValue, style);
        else
            cursor.insertText(valueText, style.charFormat);

        QTextCursor inserted(&document);
        inserted.setPosition(int(position));
        inserted.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        text.replace(position, placeholder.size(), inserted.selectedText());

        // Nothing before the replaced occurrence matched, so the next match, if any, starts at most
        // one placeholder length before it: the same result as searching from the very beginning.
        const qsizetype searchFrom = std::max<qsizetype>(0, position - placeholder.size() + 1);
        position = findPlaceholder(document, text, placeholder, searchFrom);
    }
    cursor.endEditBlock();
}
