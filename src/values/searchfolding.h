#pragma once

#include <QStringView>

#include <string>

// Text as the search compares it: case folded (fully, so that ß and ss agree), with every
// nonspacing mark dropped after canonical decomposition (é, e followed by U+0301 and e agree),
// and recomposed. A substring test of folded texts is a substring test that ignores case and
// diacritics. The result is UTF-8, in which a byte-wise substring match is always one of whole
// characters.
std::string searchFolded(QStringView text);
// The same, appended to `folded`.
void appendSearchFolded(QStringView text, std::string &folded);
