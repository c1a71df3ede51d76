// One running copy of a program per user: a lock file held for the whole run, and a local
// socket beside it through which a second copy asks the running one to close. Both lie in a
// folder only this user can reach; the running copy also checks each peer's user id.
#pragma once
#include <functional>
#include <string>

namespace plat {

// Folder of the lock and the socket: $XDG_RUNTIME_DIR, else /tmp/rxvelon-<uid> (made 0700
// and refused unless it belongs to this user). Tests may set another folder.
void setInstanceFolder(const std::string& folder);
std::string instanceFolder();

// Takes the lock `name`. True when this process holds it now (then the socket listens and
// every close request calls `onCloseRequest` on the thread that runs the Qt event loop);
// false when another process holds it.
bool acquireSingleInstance(const std::string& name, std::function<void()> onCloseRequest);
// Sends the running holder of `name` a close request; false when none could be reached.
bool sendCloseRequest(const std::string& name);
// Drops the lock and the socket (the end of the process does the same).
void releaseSingleInstance();

}  // namespace plat
