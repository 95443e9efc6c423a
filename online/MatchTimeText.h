// How match screens print a time: as the pit stop's clock does ("1:05.300" from a minute on),
// with seconds to three places below a minute ("12.300"). Rounded to the millisecond.
#pragma once

#include <string>

std::string matchTimeText(float seconds);
