// Every action: include this one header.
#pragma once

#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
