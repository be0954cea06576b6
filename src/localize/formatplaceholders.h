#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The format placeholders of a text in order ("%@", "%i", "%.0lf" …); "%%" stands for a percent
// sign and is none.
QStringList formatPlaceholders(QStringView text);

// Whether a translation carries exactly the placeholders of the text it translates, in the same
// order: one missing drops a value from the message, one too many has no value to show.
bool placeholdersMatch(QStringView original, QStringView translation);

// The translation of the format `base` with its placeholders filled in turn by `arguments` and
// "%%" made a percent sign. A translation whose placeholders do not match the base's is not used:
// the base is filled instead, so a faulty translation never loses or invents a value.
QString localizedFormat(const QString &base, const QStringList &arguments);
