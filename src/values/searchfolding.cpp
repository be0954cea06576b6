#include "values/searchfolding.h"

#include <QString>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>

namespace {

// Full case folding of a whole text; ICU's, because QString::toCaseFolded() folds each
// character alone and leaves ß as it is.
QString caseFolded(const QString &text)
{
    QString folded(text.size() * 3 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()),
                                         reinterpret_cast<const UChar *>(text.constData()),
                                         int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    folded.truncate(length);
    return folded;
}

void appendFoldedRun(QStringView run, std::string &folded)
{
    const QString decomposed = caseFolded(run.toString().normalized(QString::NormalizationForm_D))
                                   .normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            units = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            bare.append(decomposed.mid(i, units));
        i += units - 1;
    }
    folded += bare.normalized(QString::NormalizationForm_C).toStdString();
}

// Latin-1 characters are folded through a table: they are starters that compose with nothing
// before them, so each folds on its own unless a combining mark follows it.
const std::array<std::string, 256> &latin1Table()
{
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> entries;
        for (char16_t c = 0; c < 256; ++c)
            appendFoldedRun(QStringView(&c, 1), entries[c]);
        return entries;
    }();
    return table;
}

// Whether the character at `index` folds on its own: a Latin-1 character not followed by a
// character that could combine with it.
bool foldsAlone(QStringView text, qsizetype index)
{
    return text[index].unicode() < 0x100 && (index + 1 == text.size() || text[index + 1].unicode() < 0x300);
}

} // namespace

void appendSearchFolded(QStringView text, std::string &folded)
{
    const std::array<std::string, 256> &table = latin1Table();
    folded.reserve(folded.size() + size_t(text.size()));
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 && foldsAlone(text, i)) {
            folded += char(c >= u'A' && c <= u'Z' ? c + 32 : c);
            ++i;
        } else if (foldsAlone(text, i)) {
            folded += table[c];
            ++i;
        } else {
            // Up to the next character that folds alone, which nothing before it affects.
            qsizetype end = i + 1;
            while (end < text.size() && !foldsAlone(text, end))
                ++end;
            appendFoldedRun(text.sliced(i, end - i), folded);
            i = end;
        }
    }
}

std::string searchFolded(QStringView text)
{
    std::string folded;
    appendSearchFolded(text, folded);
    return folded;
}
