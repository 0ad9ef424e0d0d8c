#pragma once

// Leaving the game as desktop and phone players expect: the window's close (or Escape) opens
// the pause popup during play and asks before quitting at home; going to the background during
// play opens the pause popup, so the game comes back paused.
namespace QuitFlow {

// Hooks the window's close and the background signal (once a run).
void Install();
// The window's close: true when the game answers it itself (pause, or the question at home).
bool OnQuitRequested();
// The game went to the background (true) or came back (false).
void OnBackground(bool inBackground);

}  // namespace QuitFlow
