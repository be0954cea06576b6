#pragma once

class ParentNode;

// Schedules a call of parent->valuesChanged() on the main thread in a later turn of its event
// loop. A parent that is already waiting is not scheduled twice: many changes made in one
// turn reach it once. Safe to call from any thread.
void scheduleValuesChanged(ParentNode *parent);

// Drops a pending call for a node that is going away.
void cancelValuesChanged(ParentNode *parent);
