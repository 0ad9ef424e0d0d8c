#pragma once

namespace engine {
class GameObject;
}
class GamePlayUIManager;

// The home screen on its own canvas: title, globe, coin total, play and level-list buttons,
// the level list panel.
void BuildHomeScreen();
// The HUD's labels and buttons on the level's canvas.
void BuildHud(engine::GameObject& canvas, GamePlayUIManager& hud);
// The object named "Manager" that the popups find the rating prompt on; kept across loads.
void EnsureManagerObject();
