// The scenes of the review pictures. Each runs on a shown archive window with its main view
// loaded and leaves the window as it found it (no sheet, popover or alert open).
#pragma once

class ArchiveWindow;
class Document;
class Shooter;

void shootMainWindow(Shooter &shooter, ArchiveWindow &window, Document &document);
void shootPreferences(Shooter &shooter, ArchiveWindow &window, Document &document);
void shootLocalizationEditor(Shooter &shooter, ArchiveWindow &window, Document &document);
// The preview window with a PDF, a picture, a text, another file and a damaged PDF.
void shootPreview(Shooter &shooter, ArchiveWindow &window, Document &document);
void shootScannerWindow(Shooter &shooter, ArchiveWindow &window, Document &document);
// The main view filled with groups and records, each sheet, the busy view and its progress bars.
void shootMainView(Shooter &shooter, ArchiveWindow &window, Document &document);
void shootPopovers(Shooter &shooter, ArchiveWindow &window, Document &document);
