#pragma once

// Makes the managers that live for the whole run (sound, ads, analytics, attribution) unless
// they exist already; they survive scene loads.
void EnsureServices();

// Puts the desktop stand-ins behind the ad manager and the rating prompt, as config/services.json
// sets them (ads can be switched off there). The game program calls it once at start; tests and
// replays install their own services or none.
void InstallDesktopServices();
