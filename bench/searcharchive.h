// The archive of the search benchmarks: records with texts like those extracted from receipts,
// the dump of their searched fields for grep, and grep's timing over it.
#pragma once

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

#include <sys/resource.h>

namespace searchbench {

using namespace Qt::StringLiterals;

// fillArchive splits the records evenly over this many groups. The division truncates, so 1030
// records give 50 groups of 20, which is 1000 records.
inline constexpr int groupCount = 50;
// grepTiming runs grep this many times and keeps the smallest wall and CPU time it sees.
inline constexpr int rounds = 5;

// The words of the texts: business German and English with umlauts, as extracted from receipts.
inline const QStringList vocabulary = {
    u"Rechnung"_s,     u"Lieferschein"_s, u"Quittung"_s,     u"Gutschrift"_s, u"Vertrag"_s,
    u"Angebot"_s,      u"Mahnung"_s,      u"invoice"_s,      u"receipt"_s,    u"payment"_s,
    u"Umsatzsteuer"_s, u"Büro"_s,         u"Miete"_s,        u"Strom"_s,      u"Versicherung"_s,
    u"Fahrtkosten"_s,  u"Bewirtung"_s,    u"Kunde"_s,        u"Lieferant"_s,  u"Betrag"_s,
    u"Summe"_s,        u"netto"_s,        u"brutto"_s,       u"überwiesen"_s, u"fällig"_s,
    u"Konto"_s,        u"IBAN"_s,         u"Bank"_s,         u"GmbH"_s,       u"Straße"_s,
    u"München"_s,      u"Köln"_s,         u"Berlin"_s,       u"Größe"_s,      u"Gebühr"_s,
    u"Zahlungsziel"_s, u"Skonto"_s,       u"Artikel"_s,      u"Menge"_s,      u"Einzelpreis"_s,
    u"Lieferdatum"_s,  u"Bestellung"_s,   u"Kundennummer"_s, u"shipping"_s,   u"total"_s,
    u"order"_s,        u"Werkstatt"_s,    u"Ölwechsel"_s,    u"Inspektion"_s, u"Reifen"_s,
    u"Telefon"_s,      u"Internet"_s,     u"Porto"_s,        u"Papier"_s,     u"Druckerpatronen"_s,
    u"Software"_s,     u"Lizenz"_s,       u"Wartung"_s};
// words picks one of these for about one word in 40, so searches for them match comparatively few
// records.
inline const QStringList rareWords = {u"Hotel"_s, u"Zahlung"_s, u"Bahnticket"_s, u"Steuerberater"_s};
// Each record draws two tags from this list independently, so both tags can be the same word.
inline const QStringList tagWords = {u"Steuer"_s, u"Kfz"_s,  u"Büro"_s, u"Reise"_s,
                                     u"Privat"_s, u"2024"_s, u"2025"_s};
// kinds and extensions are parallel lists: one drawn index picks from both, so a record's kind and
// extension always agree.
inline const QStringList kinds = {u"PDF document"_s, u"JPEG image"_s, u"Word document"_s, u"PNG image"_s};
inline const QStringList extensions = {u"pdf"_s, u"jpg"_s, u"docx"_s, u"png"_s};

// Builds count words separated by a space, or by a line feed one time in 12. Each word is a rare
// word one time in 40. Otherwise it is a number below 100000, with ",00" added half the time, one
// time in 8. Otherwise it is a vocabulary word. A count of 0 gives an empty string.
inline QString words(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += random.bounded(12) == 0 ? u"\n"_s : u" "_s;
        // Every bounded() call advances the shared generator. Reordering or adding draws changes
        // every later text made from the same seed.
        if (random.bounded(40) == 0)
            text += rareWords.at(random.bounded(rareWords.size()));
        else if (random.bounded(8) == 0)
            text += QString::number(random.bounded(100000)) + (random.bounded(2) ? u",00"_s : QString());
        else
            text += vocabulary.at(random.bounded(vocabulary.size()));
    }
    return text;
}

inline void fillArchive(Document &document, int records)
{
    // The fixed seed makes the same record count give the same archive on every run, so the
    // timings of different runs compare the same texts.
    QRandomGenerator random(20260101);
    VelloraGroupList groups;
    const int perGroup = records / groupCount;
    for (int g = 0; g < groupCount; ++g) {
        auto group = VelloraGroup::create();
        group->setGroupTitle(u"Belege %1"_s.arg(2000 + g));
        VelloraDocumentList documents;
        for (int r = 0; r < perGroup; ++r) {
            auto record = VelloraDocument::create();
            const int kind = random.bounded(kinds.size());
            record->setName(u"Scan_%1_%2"_s.arg(g).arg(r));
            // Titles are 2 to 5 words long, and contents are 30 to 249 words, because bounded(n)
            // yields 0 to n-1.
            record->setTitle(words(random, 2 + random.bounded(4)));
            record->setExtension(extensions.at(kind));
            record->setFileKind(kinds.at(kind));
            // g * perGroup + r numbers the slips consecutively over all groups. With 20 per group,
            // group 3's first record gets RE-60.
            record->setSlipNumber(u"RE-%1"_s.arg(g * perGroup + r));
            record->setContentString(words(random, 30 + random.bounded(220)));
            // About one record in three gets a comment of 3 to 12 words, and one in five gets a
            // note of 2 to 7 words. The others keep whatever the record holds by default.
            if (random.bounded(3) == 0)
                record->setComment(words(random, 3 + random.bounded(10)));
            if (random.bounded(5) == 0)
                record->setNote(words(random, 2 + random.bounded(6)));
            record->setTags(
                {tagWords.at(random.bounded(tagWords.size())), tagWords.at(random.bounded(tagWords.size()))});
            record->setFileDate(Date(random.bounded(800000000)));
            // The group stays alive here through the groups list until setGroups hands that list
            // to the container.
            record->setParent(group.get());
            documents.append(record);
        }
        group->setDocuments(documents);
        group->setParent(document.container().get());
        groups.append(group);
    }
    document.container()->setGroups(groups);
}

// The eight searched fields of every record on one line, tab between fields; line breaks inside
// the texts become spaces so that grep counts records.
inline bool writeDump(const Document &document, const QString &path)
{
    // Returns false if the file cannot be opened, if any write is short, or if the final flush
    // fails. The QFile destructor closes the file.
    QFile dump(path);
    if (!dump.open(QIODevice::WriteOnly))
        return false;
    for (const std::shared_ptr<VelloraDocument> &record : document.allDocuments()) {
        QString line = QStringList{record->tagsAsString(), record->title(),        record->name(),
                                   record->comment(),      record->note(),         record->extension(),
                                   record->slipNumber(),   record->contentString()}
                           .join(u'\t');
        // The replacement runs after the join, so it covers every field. Only line feeds are
        // replaced; tabs inside a text stay.
        line.replace(u'\n', u' ');
        line += u'\n';
        // Written as UTF-8 to match the C.UTF-8 locale that grepTiming gives grep.
        const QByteArray bytes = line.toUtf8();
        if (dump.write(bytes) != bytes.size())
            return false;
    }
    return dump.flush();
}

// Infinity lets the first round's std::min take its value, and a count of -1 means no round
// finished. grepTiming returns this default when grep fails, discarding the earlier rounds.
struct Timing
{
    double wall = std::numeric_limits<double>::infinity();
    double cpu = std::numeric_limits<double>::infinity();
    qint64 count = -1;
};

// Sums user and system time of the terminated, waited-for children. For example, 1 s and 0 s plus
// 500000 µs and 250000 µs give 1.75. grepTiming subtracts the readings taken before and after one
// grep.
inline double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// grep's best times and its count of matching lines.
inline Timing grepTiming(const QString &word, const QString &dump)
{
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        QProcess grep;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A case-insensitive match of UTF-8 text needs a UTF-8 locale.
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        grep.setProcessEnvironment(environment);
        const double cpuBefore = childrenCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        // -c prints the number of matching lines, which is one per record in the dump. -i ignores
        // case. -F takes the word as a fixed string, not a pattern.
        grep.start(u"grep"_s, {u"-ciF"_s, word, dump});
        // Waits up to 600000 ms. grep exits with status 1 when nothing matches, but that is still
        // a NormalExit, so a count of 0 is kept.
        if (!grep.waitForFinished(600000) || grep.exitStatus() != QProcess::NormalExit)
            return {};
        best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, childrenCpuSeconds() - cpuBefore);
        // Every round searches the same file for the same word, so overwriting the count each
        // round keeps the same number.
        best.count = grep.readAllStandardOutput().trimmed().toLongLong();
    }
    return best;
}

} // namespace searchbench
