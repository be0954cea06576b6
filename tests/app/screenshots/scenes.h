// The scenes of the review pictures. Each runs on a shown archive window with its main view
// loaded and leaves the window as it found it (no sheet, popover or alert open).
#pragma once

class ArchiveWindow;
class Document;
class Shooter;

void shootMainWindow(Shooter &shooter, ArchiveWindow &window, Document &document);
void shootPopovers(Shooter &shooter, ArchiveWindow &window, Document &document);
