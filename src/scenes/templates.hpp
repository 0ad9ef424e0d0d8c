#pragma once

// Registers the level's object templates (hero, coin, key, guards, fans, effects, markers).
void RegisterTemplates();
