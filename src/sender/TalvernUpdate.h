#pragma once

// Talvern's update check at its start: "/update/talvern.inf", version 1, the server of
// talvern.ini. Installed as the check that the main object runs when the internet is there.
namespace TalvernUpdate {

void install();

} // namespace TalvernUpdate
