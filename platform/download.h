// Downloading one file over HTTPS (certificates checked; plain HTTP only from this computer
// itself, for tests) into a local file, replaced whole only when the download succeeded.
#pragma once
#include <functional>
#include <string>

namespace plat {

// True when some network other than the loopback is up (the update check's connection test).
bool networkConnected();
// Tests answer the connection test themselves; an empty function asks the system again.
void setNetworkConnectedHook(std::function<bool()> hook);
// True when the address names this computer itself (localhost, a loopback address), which
// answers without any network.
bool addressOnThisComputer(const std::string& url);
// True when the address is https, or http to a loopback host.
bool downloadAddressAllowed(const std::string& url);
// Fetches `url` into `target`; false (and `error` set) when the address is refused, the
// transfer fails or stalls, the server answers with an error, or the file cannot be written.
// Runs Qt's event loop while it waits, with the user's input held for the loop after it. A
// transfer may take as long as it takes; it stalls once no data came for `stallMs` (0: the
// stall limit in force, 60 s). Never follows a redirect to an address that
// downloadAddressAllowed refuses.
bool downloadFile(const std::string& url, const std::string& target, std::string* error = nullptr,
                  int stallMs = 0);
// The stall limit of downloads that give none (tests; 0 gives back the 60 s).
void setDownloadStallLimit(int ms);

}  // namespace plat
