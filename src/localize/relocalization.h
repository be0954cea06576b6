#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QObject;

// Every element on screen translates its own texts. It keeps the base string its layout gave each
// text on the element itself (a dynamic property under a "_oldBase…" key), so that it can translate
// again from that base whenever the dictionary is rebuilt, never from an earlier translation.
namespace relocalization {

inline constexpr const char *stringKey = "_oldBaseString";
inline constexpr const char *tooltipKey = "_oldBaseTooltip";
inline constexpr const char *placeholderKey = "_oldBasePlaceholderString";
inline constexpr const char *paletteKey = "_oldBasePaletteString";
inline constexpr const char *accessibleNameKey = "_oldBaseAccessibleName";
// Formats of indexed keys (segments, columns, cells); "%i" is the index.
inline constexpr const char *labelFormat = "_oldBaseLabel_%i";
inline constexpr const char *tooltipFormat = "_oldBaseTooltip_%i";
inline constexpr const char *titleFormat = "_oldBaseTitle_%i";
// Marks an element whose text is the user's data (a file name, a title typed in), which has no
// base and is never translated.
inline constexpr const char *showsDataKey = "_showsData";
// The item-model role under which a table's model answers the base of each heading it translates.
inline constexpr int baseTextRole = Qt::UserRole + 0x0B5E;

// "_oldBaseLabel_%i" with index 2 → "_oldBaseLabel_2".
QByteArray indexedKey(const char *format, int index);

// The translation of one text of `element` whose current value is `current`. A null text is
// absent and answered as it is (an empty text counts as present). The first call stores `current`
// as the base under `key`; every call translates the stored base.
QString localizeText(QObject &element, const char *key, const QString &current);

// Stores `base` as the element's base under `key` (for texts built in code rather than captured
// from a layout) and answers its translation.
QString setBaseText(QObject &element, const char *key, const QString &base);

// The stored base under `key`; null when there is none.
QString baseText(const QObject &element, const char *key);

// Runs `localize` now and again each time the dictionary announces a rebuilt table, until
// `element` is destroyed.
void subscribe(QObject &element, std::function<void()> localize);

} // namespace relocalization
