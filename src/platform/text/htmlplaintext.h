#pragma once

#include <QString>
#include <QStringView>

namespace vellora::text {

// The text of an HTML page as a browser lays it out, reduced to characters: whitespace
// collapsed outside <pre>, a line break for each block and <br>, a tab between table cells,
// character references resolved; head matter, scripts, styles, templates and comments left
// out. Any input is accepted; one pass, no nesting kept, so deep or broken markup costs
// nothing extra.
//
// Our own rather than QTextDocumentFragment::fromHtml: that one crashes outside a
// QGuiApplication as soon as a page holds <code>, <pre> or <tt>, and the command-line tool and
// the fuzzers have none.
[[nodiscard]] QString htmlPlainText(QStringView html);

} // namespace vellora::text
