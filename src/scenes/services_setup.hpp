#pragma once

// Makes the managers that live for the whole run (sound, ads, analytics, attribution) unless
// they exist already; they survive scene loads.
void EnsureServices();
