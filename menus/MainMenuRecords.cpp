// Screen 11, the records screen; its records and top lists arrive with the records flows.

#include "engine/MenuItem.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildRecordsScreen() {}

void iphoneMainMenu::actionRecord(Ref*) { layerTransition(recordsScreen); }

// Touches reach the records screen only while its top lists are in view (the own-records tab
// button is then enabled).
bool iphoneMainMenu::recordsTopListsInView() const { return ownRecordsTabButton && ownRecordsTabButton->isEnabled(); }

void iphoneMainMenu::touchInRecordScreec(int phase, Touch* touch) { trackTap(phase, touch, nullptr); }
