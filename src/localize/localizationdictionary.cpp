/*
 * Holds the one process-wide lookup table from base strings to texts of the chosen language. The
 * table is built from the installed dictionary with the user's copy laid over it. A mutex guards
 * the table, the language and the user-copy problem, so reads from any thread see a whole table.
 * Setting the language rebuilds nothing: reloadLocalizationDictionary reads the files again for
 * the current language, and callers emit HALVYNLINGUETTESTNF themselves.
 */
#include "localize/localizationdictionary.h"

#include "localize/languagechoice.h"
#include "platform/system/systemlog.h"

#include <QCoreApplication>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

KVLocalizationDictionary *KVLocalizationDictionary::sharedLocalizationDictionary()
{
    // Created once, also when several threads ask at the same time, and never destroyed:
    // texts may still be looked up while the process winds down.
    static KVLocalizationDictionary *const shared = new KVLocalizationDictionary;
    return shared;
}

KVLocalizationDictionary::KVLocalizationDictionary()
    : m_language(languageForPreferredLanguages(preferredLanguages()))
{
    // The first lookup may come from a worker thread; the notification belongs to the
    // main thread, where the controls that listen to it live.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    // This runs inside the shared instance's one-time initialisation, before any other thread can
    // reach the object, so the table is assigned without the mutex.
    m_table = buildTable(m_language);
}

LocalizationTable KVLocalizationDictionary::buildTable(const QString &language)
{
    LocalizationTable table = localizationTableFromFile(dictionaryFilePath(), language);
    // The user copy goes through dictionaryfile::read, which, unlike the installed read, also
    // checks size and format version. Its items override or remove installed texts base by base.
    const dictionaryfile::ReadResult own = dictionaryfile::read(dictionaryfile::userFilePath());
    // A missing user copy is the normal case and is not logged; any other problem falls back to
    // the installed texts alone.
    if (own.root)
        addLocalizationItems(table, dictionaryfile::items(*own.root), language);
    else if (own.problem != dictionaryfile::Problem::Missing)
        qCWarning(velloraLog, "Own localization not used, the installed one is: %s",
                  qUtf8Printable(own.detail));

    QMutexLocker locker(&m_mutex);
    // Missing is stored as None, so the editor sees a problem only when a copy exists but cannot
    // be used.
    m_userDictionaryProblem =
        own.problem == dictionaryfile::Problem::Missing ? dictionaryfile::Problem::None : own.problem;
    return table;
}

QString KVLocalizationDictionary::localizedStringForDictionaryString(const QString &base) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_table.constFind(base);
    // An empty text counts as no text, so a blank column shows the base string.
    if (found == m_table.cend() || found->isEmpty())
        return base;
    return *found;
}

QString KVLocalizationDictionary::fullLanguageForLanguage(const QString &language)
{
    return ::fullLanguageForLanguage(language);
}

void KVLocalizationDictionary::reloadLocalizationDictionary()
{
    // The files are read without holding the mutex; the lock is taken only briefly, to read the
    // language, store the problem and swap in the finished table.
    setLocalizationDictionary(buildTable(language()));
}

dictionaryfile::Problem KVLocalizationDictionary::userDictionaryProblem() const
{
    QMutexLocker locker(&m_mutex);
    return m_userDictionaryProblem;
}

QString KVLocalizationDictionary::dictionaryFilePath()
{
    // Without an application object there is no application folder; the empty path then makes the
    // installed read find nothing and give an empty table.
    if (!QCoreApplication::instance())
        return {};
    // The installed dictionary sits in a data folder beside the executable's folder and is found
    // relative to it.
    return QCoreApplication::applicationDirPath() + u"/../"_s + QLatin1StringView(VELLORA_DATA_DIR) +
           u"/LocalizationDictionary.linguetdoc"_s;
}

LocalizationTable KVLocalizationDictionary::localizationDictionary() const
{
    QMutexLocker locker(&m_mutex);
    return m_table;
}

void KVLocalizationDictionary::setLocalizationDictionary(const LocalizationTable &table)
{
    QMutexLocker locker(&m_mutex);
    m_table = table;
}

QString KVLocalizationDictionary::language() const
{
    QMutexLocker locker(&m_mutex);
    return m_language;
}

void KVLocalizationDictionary::setLanguage(const QString &language)
{
    QMutexLocker locker(&m_mutex);
    m_language = language;
}
