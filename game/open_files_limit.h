#pragma once
// Room for the files, pipes and sockets a run holds: with too little of it, Qt, GLib or the audio
// fail on the way in, some of them by aborting the program.

namespace game {

struct OpenFilesRoom {
    long free;   // descriptors that may still be opened
    long limit;  // the soft limit in force
};

// Descriptors a whole run may hold at its busiest, with room to spare: the display connection,
// Qt's plugins, the sound server, the music, the fonts, the records, their lock and their save.
inline constexpr long NeededFreeDescriptors = 64;

// Raises the soft limit of open files, as far as the hard limit allows, until
// NeededFreeDescriptors are free beside those already open; tells the room there is then.
OpenFilesRoom MakeRoomForOpenFiles();

}  // namespace game
