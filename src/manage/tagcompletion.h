#pragma once

#include "model/modeltypes.h"

#include <QStringList>

// Every tag text used by the groups' records, each exactly once (texts that differ only in case
// are different tags), ordered ignoring case; tags that compare equal keep the order in which
// the groups and records first use them. Recomputed on every call.
QStringList allTags(const VelloraGroupList &groups);

// The completions offered while a tag is typed: the tags that begin with the typed text, case
// as typed, except the tag equal to it, in the order of `tags`.
QStringList tagCompletions(const QStringList &tags, const QString &typed);
