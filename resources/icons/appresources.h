#pragma once

// Makes the bundled icons (":/icons/app/vellora.svg" and the action fall-backs
// ":/icons/actions/<freedesktop icon name>.svg") available. They live in a static library,
// whose resource registration the linker would drop unless something refers to it: call
// this once at start, before the first icon is looked up.
void initAppResources();
