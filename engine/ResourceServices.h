// One call that returns every resource service (caches, settings store, HTTP client) to its
// starting state. Director::reset() and the headless host call it between runs.
#pragma once

namespace tvo {

// Aborts HTTP transfers and empties the queue, writes and forgets the settings store, empties the
// texture, sprite-frame and bitmap-font caches. Search paths and the writable directory stay.
void resetResourceServices();

}  // namespace tvo
