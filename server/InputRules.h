// Rules on what a request may carry beyond its shape: the names new accounts may take, and the match
// documents the service reads member by member as the game does.
#pragma once

#include <cJSON.h>

#include <string>
#include <string_view>

namespace svc {

// Why a new account may not take `name`, or "" when it may. Beyond the rules of every name (see
// validUserName): no white space at either end (" alice" would pass for "alice"), and not "none",
// the game's marker for being signed out, in any letter case.
std::string newNameProblem(std::string_view name);

// The name as accounts are told apart: ASCII letters folded to lower case (the databases' index on
// lower(name) folds the same letters, on both engines).
std::string foldedName(std::string_view name);

// True when some object in the document, at any depth, has two members of the same name. A reader
// taking the first and one taking the last would see different documents.
bool hasDuplicateMembers(const cJSON* item);

}  // namespace svc
