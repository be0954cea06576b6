#pragma once

#include <QString>

class Document;

// What the scanner window knows about its archive and where its scans go, apart from the window.
namespace scannersheet {

// The window's heading: "Scanner (archive title)", translated.
QString heading(const Document &document);
// The name a new scan starts with.
QString untitledTitle();
// Each opening points the scan folder setting at the user's pictures again.
void rememberDownloadFolder();
// A new file for a scan titled `title` in the scan folder: the title as its name (a blank title
// is "Untitled"), numbered when that name is taken, so that no file of the user's is replaced.
// Empty when no folder can be made.
QString newScanPath(const QString &title);

} // namespace scannersheet
