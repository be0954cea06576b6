#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The parameters of a link such as vellora://ACTION?NAME=VALUE&NAME=VALUE, read from the link's
// own text (a parsed URL would already have re-encoded what it found malformed). Nothing when the
// link is not hierarchical or its query is shorter than three characters. Values are
// percent-decoded as UTF-8 (a value that does not decode leaves no entry); names are taken as
// they stand.
std::optional<QMap<QString, QString>> queryDictionary(const QString &link);
