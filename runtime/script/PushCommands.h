// Driver commands for the device side of push messages (docs/driver.md), on the installed push
// device and banners (platform::services()):
//   push fetch [SECONDS]  the device fetches its queue once (getting a registration id first when
//                         "reg_id" holds none), acknowledges, and shows a banner per new message
//   push banners          prints the banners shown
//   push open [N]         opens banner N (1 = the oldest shown; default the newest), as a click does
#pragma once

namespace tvo::runtime {

class ScriptRunner;

void registerPushCommands(ScriptRunner& runner);

}  // namespace tvo::runtime
