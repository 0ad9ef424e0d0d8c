#pragma once

// Where the level's end opens its popup. The popups themselves come later; until then this
// seam records which one would open (in the event trace) and lets tests see it.
enum class ResultPopup { Win, Lose, SaveMe, Complete };

const char* ResultPopupName(ResultPopup popup);

class ResultPopups {
public:
    static void Open(ResultPopup popup);
    static int openedCount();
    static ResultPopup last();
    static void Reset();
};
