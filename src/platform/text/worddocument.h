#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora::text {

// The main text of a Word 97–2003 document (a compound file holding the WordDocument stream
// and its table stream), as plain characters: paragraphs end in a newline, field codes are left
// out and their results kept. Nullopt for anything else, for encrypted documents and for a
// damaged piece table.
[[nodiscard]] std::optional<QString> wordDocumentText(QByteArrayView bytes);

} // namespace vellora::text
