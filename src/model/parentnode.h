#pragma once

class ArchiveController;

// Something an archived object can hang under: another archived object or the archive
// controller. Changes travel up through this link, one event-loop turn per level.
class ParentNode
{
public:
    virtual ~ParentNode();

    // Ends or continues the change propagation at this level.
    virtual void valuesChanged() = 0;

    // The controller of the archive this node belongs to, or nullptr when it belongs to none.
    virtual ArchiveController *document() const = 0;

protected:
    ParentNode() = default;
    ParentNode(const ParentNode &) = default;
    ParentNode &operator=(const ParentNode &) = default;
};
