#pragma once

namespace vellora::text {

// Sends the PDF library's own messages ("Error: Document stream is empty") to the log category
// "vellora" as debug lines, which are off unless asked for, instead of the terminal. Called
// before a PDF is opened; the first call does it.
void routePdfLibraryMessages();

} // namespace vellora::text
