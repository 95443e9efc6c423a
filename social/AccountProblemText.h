// What the account screens tell the player when a cloud call fails: a message for each kind of trouble
// (unreachable, no answer in time, a service fault, the device's clock, too many attempts, refused
// input, an ended sign-in), and the checks of the form made before anything is sent.
#pragma once

#include <string>

#include "cloud/CloudResponse.h"

namespace AccountProblemText {

struct Shown {
    std::string message;
    std::string title;
};

// The message for a failed account call; `title` is the screen's own title for other refusals.
Shown forFailure(const tvo::cloud::CloudResponse& response, const std::string& title);

// The message when the sign-in has ended (the service no longer knows the session).
Shown signInEnded();

// What is wrong with the form before it is sent ("" when nothing): the name as it will be sent (cut to
// 10 characters) and the password. `forCreation`: the name rules apply (a sign-in only needs both).
std::string formProblem(const std::string& name, const std::string& password, bool forCreation);

// "in 45 seconds", "in 3 minutes".
std::string waitText(long seconds);

}  // namespace AccountProblemText
