#pragma once

#include <memory>

class VelloraDocument;
class VelloraGroup;

// What showing a search result needs of the archive window. The window implements it; tests
// fake it.
class SearchSelectionUi
{
public:
    virtual ~SearchSelectionUi() = default;

    // Selects the group in the groups list; the documents list then shows its records.
    virtual void selectGroup(const std::shared_ptr<VelloraGroup> &group) = 0;
    virtual void selectDocument(const std::shared_ptr<VelloraDocument> &record) = 0;
    virtual void closePopover() = 0;
    // Sets the documents list's selection index again to its current value, so that everything
    // that follows the selection runs.
    virtual void reselectDocuments() = 0;
};
