#pragma once

#include <atomic>
#include <memory>

class ArchiveController;

// Something an archived object can hang under: another archived object or the archive
// controller. Changes travel up through this link, one event-loop turn per level.
class ParentNode
{
public:
    // What a child holds of its parent: it leads to the parent while the parent lives and to
    // nothing once it is destroyed, so that a child that outlives its parent (a record of a
    // deleted group) never reaches freed memory.
    using Link = std::shared_ptr<std::atomic<ParentNode *>>;

    virtual ~ParentNode();

    // Ends or continues the change propagation at this level.
    virtual void valuesChanged() = 0;

    // The controller of the archive this node belongs to, or nullptr when it belongs to none.
    virtual ArchiveController *document() const = 0;

    // The link to this node; made when a first child asks for it.
    Link link();

protected:
    ParentNode() = default;
    // A copy is another node: the children of the original do not hang under it.
    ParentNode(const ParentNode &) {}
    ParentNode &operator=(const ParentNode &) { return *this; }

private:
    Link m_link;
};
