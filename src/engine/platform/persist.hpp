#pragma once

namespace engine {

// Makes what has been written to the data folder outlive the process. On the desktop the file
// system already does; in the browser the folder is an in-memory copy of the page's IndexedDB
// store, and this queues its copy back (one copy at a time, in the order asked, each taking
// the whole folder as it stands between two frames).
void PersistDataFolder();

}  // namespace engine
