#pragma once
// When the program may save the people file without asking the user first.

// True when nothing would be lost or overwritten unseen by a save of the people database now:
// no unsaved edits of the user's, and no file that could not be read whole at start-up.
bool CanSavePeopleWithoutAsking();
