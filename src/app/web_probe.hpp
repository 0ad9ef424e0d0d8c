#pragma once

// A look into the running game for the page tests (tests/web) and for a developer at the
// browser console: `Module.UTF8ToString(Module._nightshift_probe())` gives the screen size in
// pixels, the hero's map position (null outside a level) and a count of the pointer events the
// frames have handed out, as JSON. Only the web build has it.
void InstallWebProbe();
