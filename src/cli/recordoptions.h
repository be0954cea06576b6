#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

class VelloraDocument;

// The options that fill a record's fields the way the document sheet does.
struct RecordOptions
{
    QCommandLineOption title{QStringLiteral("title"),
                             QStringLiteral("The title (an imported file's name otherwise)."),
                             QStringLiteral("T")};
    QCommandLineOption slip{QStringLiteral("slip"), QStringLiteral("The voucher number."),
                            QStringLiteral("S")};
    QCommandLineOption tags{QStringLiteral("tags"), QStringLiteral("Tags, separated by commas."),
                            QStringLiteral("a,b")};
    QCommandLineOption comment{QStringLiteral("comment"), QStringLiteral("A comment."), QStringLiteral("C")};
    QCommandLineOption color{QStringLiteral("color"), QStringLiteral("Colour tag: 0 red … 6 grey, 7 none."),
                             QStringLiteral("N")};
    QCommandLineOption lock{QStringLiteral("lock"), QStringLiteral("Lock against deletion.")};
    QCommandLineOption noLock{QStringLiteral("no-lock"), QStringLiteral("Leave or make unlocked.")};

    void addTo(QCommandLineParser &parser) const;
};

// "a, b,,c" → {"a", "b", "c"}.
QStringList tagList(const QString &text);

// Whether --tags adds to the record's tags (an import keeps the file's own) or replaces them.
enum class TagsOption { Add, Replace };

// Sets the fields given on the command line through the keyed setter, as the sheet's fields do.
void applyRecordOptions(VelloraDocument &record, const QCommandLineParser &parser,
                        const RecordOptions &options, TagsOption tagsOption);
