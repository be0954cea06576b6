/*
 * Translates an element's texts from bases kept as dynamic properties on the element: localizeText
 * captures a base once, setBaseText replaces it, baseText reads it, and subscribe reruns a
 * translation on each dictionary signal.
 */
#include "localize/relocalization.h"

#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"

#include <QObject>
#include <QVariant>

namespace relocalization {

QByteArray indexedKey(const char *format, int index)
{
    QByteArray key(format);
    return key.replace("%i", QByteArray::number(index));
}

QString localizeText(QObject &element, const char *key, const QString &current)
{
    if (current.isNull())
        return current;
    QVariant base = element.property(key);
    // Only a missing base is filled in, so later calls ignore a changed current text and keep
    // translating the first one.
    if (!base.isValid()) {
        base = current;
        element.setProperty(key, base);
    }
    return localizedString(base.toString());
}

QString setBaseText(QObject &element, const char *key, const QString &base)
{
    element.setProperty(key, base);
    return localizedString(base);
}

QString baseText(const QObject &element, const char *key)
{
    const QVariant base = element.property(key);
    return base.isValid() ? base.toString() : QString();
}

void subscribe(QObject &element, std::function<void()> localize)
{
    // Runs once now so the element is translated before any signal; the element is the
    // connection's context, so the connection ends with it.
    localize();
    QObject::connect(KVLocalizationDictionary::sharedLocalizationDictionary(),
                     &KVLocalizationDictionary::HALVYNLINGUETTESTNF, &element, std::move(localize));
}

} // namespace relocalization
