// The write-back of the catalogue's log into the database (SQLite's checkpoint), done on a
// thread of its own, with a connection of its own, while the run goes on writing: the copy of
// the log's pages and the waits for the disk then cost the run nothing. Only the thread that
// writes the catalogue calls these.
#pragma once

namespace pcgdump {

// Starts the thread, which opens the database at path (a file, in write-ahead-log mode);
// answers false when it cannot be started, and the run writes its log back itself.
bool start_checkpoints(const char* path);

// Asks for the log as committed so far to be written back; the thread does it when it is not
// at it already.
void request_checkpoint();

// Waits until the thread has done every write-back asked for.
void wait_for_checkpoints();

// Stops the thread, once the write-back it is at is done, and closes its connection.
void stop_checkpoints();

}  // namespace pcgdump
