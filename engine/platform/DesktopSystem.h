#pragma once

// Desktop (Linux) answers to the platform questions the game asks: where its persistent data
// lives, how to open an address in the user's browser, and whether there is a network at all.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NetworkReachability.h"

struct ifaddrs;

namespace engine::desktop {

// The folder for the game's persistent files. In order of precedence:
//   $GR_DATA_DIR                          used as is (tests and CI point it at a temp folder)
//   $XDG_DATA_HOME/<company>/<product>    when XDG_DATA_HOME is an absolute path
//   $HOME/.local/share/<company>/<product> (the home folder from the user database if HOME
//                                           is unset)
// Empty variables count as unset. A '/' in a name becomes '_', and an empty, "." or ".." name
// becomes "_", so the names cannot climb out of the data folder. The folder is not created.
std::filesystem::path DefaultPersistentDataPath(std::string_view company, std::string_view product);
// Makes the folder (and its parents) if needed; empty when files can be made in it, otherwise what
// stands in the way ("Permission denied", "it is not a folder").
std::string PrepareWritableFolder(const std::filesystem::path& folder);

// Opens a web address with the system opener (xdg-open, or the program named by
// $GR_URL_OPENER). Only http:// and https:// addresses with something after the scheme are
// accepted (scheme case-insensitive); spaces and control characters (C0, DEL, and C1 encoded
// as UTF-8) are refused. A refused address logs a warning. The address reaches the opener as
// one argument, never through a shell. Returns whether the opener was started; the opener is
// reaped in the background when it exits, so it never lingers as a zombie.
bool OpenUrl(std::string_view url);

// Starts a program (arguments[0], looked up on PATH) with exactly these arguments, no shell in
// between, detached in its own session and reaped in the background. On failure says why in
// `error` and returns false.
bool StartDetached(const std::vector<std::string>& arguments, std::string& error);

// Shows a notification through the session's notification daemon with `notify-send` (from
// libnotify), or the program named by $GR_NOTIFIER. Optional at every step: without a session
// bus, or without the program, nothing is shown and false comes back, silently; the caller's own
// log line is the record. Title and text reach the program as single arguments after "--".
bool ShowDesktopNotification(std::string_view appName, std::string_view title, std::string_view text);

// ReachableViaLocalAreaNetwork when some interface is up, running, not loopback and has an
// IPv4 or IPv6 address that is not link-local; NotReachable otherwise (or if the interfaces
// cannot be listed). The desktop never reports a carrier data network.
NetworkReachability DetectReachability();

// The classification DetectReachability applies to a getifaddrs list.
NetworkReachability ReachabilityOf(const ::ifaddrs* interfaces);

}  // namespace engine::desktop
