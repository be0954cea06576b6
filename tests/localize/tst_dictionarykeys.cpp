// Checks the shipped localisation dictionary against the program: every base string that
// the sources look up must have an item, and every item must read well in English and German.
#include "platform/plist/plistio.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellora;

namespace {

// The source tree root, set at build time; the scanned sources and the dictionary file are both
// found under it.
const QString sourceDir = QStringLiteral(VELLORA_SOURCE_DIR);

// Undoes the escapes a C++ string literal may hold.
QString unescaped(const QString &literal)
{
    QString text;
    text.reserve(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        // A backslash at the very end of the literal is kept as it is.
        if (c != u'\\' || i + 1 == literal.size()) {
            text.append(c);
            continue;
        }
        // Escapes other than n, t, u and U, such as \" or \\, yield the escaped character itself.
        const QChar next = literal.at(++i);
        switch (next.unicode()) {
        case u'n':
            text.append(u'\n');
            break;
        case u't':
            text.append(u'\t');
            break;
        case u'u':
        case u'U': {
            // A universal character name: four or eight hexadecimal digits.
            const qsizetype digits = next == u'u' ? 4 : 8;
            bool ok = false;
            const char32_t code = char32_t(literal.mid(i + 1, digits).toUInt(&ok, 16));
            if (ok) {
                text.append(QString::fromUcs4(&code, 1));
                i += digits;
            } else {
                text.append(next);
            }
            break;
        }
        default:
            text.append(next);
        }
    }
    return text;
}

// Base strings handed to the lookup as literals, with the file and line that uses them.
QMultiHash<QString, QString> baseStringsInSources()
{
    // Matches a literal passed to localizedString or localizationKey, either as u"…" with an
    // optional _s or inside QStringLiteral; group 1 or group 2 holds the raw literal. Calls whose
    // argument is not a literal are not seen, so they are not checked.
    static const QRegularExpression call(
        uR"re(\b(?:localizedString|localizationKey)\(\s*(?:u"((?:[^"\\]|\\.)*)"(?:_s)?|QStringLiteral\("((?:[^"\\]|\\.)*)"\)))re"_s);
    QMultiHash<QString, QString> bases;
    QDirIterator files(sourceDir + u"/src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : call.globalMatch(source)) {
            // Group 1 is null when the QStringLiteral form matched.
            const QString literal = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
            // The line number is the count of newlines before the match, plus one.
            const qsizetype line = source.left(match.capturedStart()).count(u'\n') + 1;
            // The key is unescaped so it can be compared with the dictionary's base strings; the
            // value is a location such as src/a.cpp:12, relative to the source root.
            bases.insert(unescaped(literal), path.mid(sourceDir.size() + 1) + u':' + QString::number(line));
        }
    }
    return bases;
}

plist::Array dictionaryItems()
{
    // Returns an empty array if the file cannot be opened, cannot be parsed or has no baseItems;
    // both tests fail on an empty result.
    QFile file(sourceDir + u"/resources/LocalizationDictionary.linguetdoc"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<plist::Value> root = plist::read(file.readAll());
    const plist::Dictionary *fields = root ? root->dictionaryPtr() : nullptr;
    const plist::Value *items = fields ? fields->value(u"baseItems") : nullptr;
    return items ? items->toArray() : plist::Array();
}

QString stringField(const plist::Value &item, QStringView key)
{
    // An item that is not a dictionary, or that lacks the key, gives an empty string.
    const plist::Dictionary *fields = item.dictionaryPtr();
    const plist::Value *value = fields ? fields->value(key) : nullptr;
    return value ? value->toString() : QString();
}

// The format placeholders of a text in order; texts are filled positionally.
QStringList placeholders(const QString &text)
{
    // Matches forms such as %@, %d, %ld, %1$@, %li and %%; for example, "%1$@ of %d" gives
    // ["%1$@", "%d"].
    static const QRegularExpression placeholder(uR"(%(?:\d+\$)?(?:@|l?[dDiuUxX]|l[il]|%))"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found.append(match.captured());
    return found;
}

} // namespace

class TestDictionaryKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyBaseStringOfTheProgramHasAnItem()
    {
        const plist::Array items = dictionaryItems();
        QVERIFY(!items.isEmpty());
        QSet<QString> known;
        for (const plist::Value &item : items)
            known.insert(stringField(item, u"base"));

        const QMultiHash<QString, QString> used = baseStringsInSources();
        QStringList missing;
        // The multi-hash holds every use, so a base string that is missing and used in several
        // places is listed once for each place.
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            if (!known.contains(it.key()))
                missing.append(it.value() + u": \""_s + it.key() + u'"');
        }
        // Sorting keeps the failure message in the same order from run to run.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(u"not in the dictionary:\n"_s + missing.join(u'\n')));
    }

    void everyItemIsCompleteInEnglishAndGerman()
    {
        const plist::Array items = dictionaryItems();
        QVERIFY(!items.isEmpty());
        QSet<QString> seen;
        QStringList faults;
        for (const plist::Value &item : items) {
            const QString base = stringField(item, u"base");
            // An item without a base cannot be checked further, so it is recorded and skipped.
            if (base.isEmpty()) {
                faults.append(u"an item without base"_s);
                continue;
            }
            // A duplicate is reported once for each extra occurrence, and its texts are still
            // checked.
            if (seen.contains(base))
                faults.append(base + u": listed twice"_s);
            seen.insert(base);

            const QString english = stringField(item, u"en");
            const QString german = stringField(item, u"de");
            if (english.isEmpty() || german.isEmpty())
                faults.append(base + u": English or German text missing"_s);
            // The lists are compared in order, because texts are filled by position.
            if (placeholders(english) != placeholders(german))
                faults.append(base + u": placeholders differ between English and German"_s);
            // Bases without placeholders, such as plain keys, are not compared with the English
            // text.
            if (!placeholders(base).isEmpty() && placeholders(base) != placeholders(english))
                faults.append(base + u": placeholders differ between base and English"_s);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestDictionaryKeys)
#include "tst_dictionarykeys.moc"
