/*
 * Constructs the QFrame base that each popover class here derives from.
 */
#include "app/popovers/popover.h"

Popover::Popover(QWidget *parent) : QFrame(parent) {}
