/*
 * Registers the record field options on a parser and writes those set on the command line to a
 * record through its keyed setter. Fields whose option is absent are left unchanged.
 */
#include "cli/recordoptions.h"

#include "model/velloradocument.h"

void RecordOptions::addTo(QCommandLineParser &parser) const
{
    for (const QCommandLineOption &option : {title, slip, tags, comment, color, lock, noLock})
        parser.addOption(option);
}

QStringList tagList(const QString &text)
{
    QStringList tags;
    // Each piece is trimmed and empty pieces are dropped, so "" or "," gives an empty list.
    for (const QString &tag : text.split(u',')) {
        if (!tag.trimmed().isEmpty())
            tags.append(tag.trimmed());
    }
    return tags;
}

void applyRecordOptions(VelloraDocument &record, const QCommandLineParser &parser,
                        const RecordOptions &options, TagsOption tagsOption)
{
    if (parser.isSet(options.title))
        record.setValue(u"title", parser.value(options.title));
    if (parser.isSet(options.slip))
        record.setValue(u"slipNumber", parser.value(options.slip));
    if (parser.isSet(options.tags)) {
        const QStringList tags = tagList(parser.value(options.tags));
        // Add appends the new tags after the record's own without removing duplicates. Replace
        // sets only the new list, so --tags "" clears the tags.
        record.setValue(u"tags", tagsOption == TagsOption::Add ? record.tags() + tags : tags);
    }
    if (parser.isSet(options.comment))
        record.setValue(u"comment", parser.value(options.comment));
    // A value that is not a number converts to 0 and so sets colour 0.
    if (parser.isSet(options.color))
        record.setValue(u"documentColorTag", parser.value(options.color).toLongLong());
    // When both flags are given, --lock wins, because the stored value is whether --lock is set.
    if (parser.isSet(options.lock) || parser.isSet(options.noLock))
        record.setValue(u"isLocked", parser.isSet(options.lock));
}
