/*
 * Sends the account requests and keeps the stored session token in line with their answers.
 * Creating an account and both ways of signing in go through accountCall, which adds short
 * timeouts and stores the token of a successful answer. Lookups are submitted plainly, and signing
 * out clears the token. All of them report through the caller's `done`.
 */
#include "cloud/UserService.h"

#include "cloud/CloudRequestQueue.h"
#include "cloud/CloudSession.h"

namespace tvo::cloud {

using Type = tvo::HttpRequest::Type;

namespace {

// Creating an account and signing in answer the session token; keep it for the calls that follow.
void keepToken(CloudResponse& response, const CloudAnswerExtras& extras) {
    // Both conditions matter: a refused sign-in, or an answer without a token, leaves whatever
    // token is already stored untouched.
    if (response.statusCode == 200 && !extras.token.empty()) CloudSession::store(extras.token);
}

// A player waits on these: give up in seconds rather than the HTTP client's minute.
void accountCall(const std::shared_ptr<CloudCall>& call) {
    // Storing the token in `before` has it in place when the completion runs, so that code can go
    // straight on to calls that need the session. This takes the call's `before` slot, so a caller
    // that set its own would lose it.
    call->before = keepToken;
    call->connectTimeout = std::chrono::seconds(UserService::kAccountConnectSeconds);
    // The limit for the call as a whole is 8 seconds against 4 for connecting, so a service that
    // accepts the connection but never answers is given up as well.
    call->totalTimeout = std::chrono::seconds(UserService::kAccountCallSeconds);
    CloudRequestQueue::getInstance()->submit(call);
}

}  // namespace

UserService* UserService::getInstance() {
    static UserService instance;
    return &instance;
}

void UserService::CreateUser(const std::string& name, const std::string& password, const std::string& email,
                             tvo::Ref* target, Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::POST, "/v1/users",
                                            CloudRequestQueue::jsonText(
                                                {{"name", name}, {"password", password}, {"email", email}}),
                                            false, target, std::move(done));
    accountCall(call);
}

void UserService::Authenticate(const std::string& name, const std::string& password, tvo::Ref* target,
                               Completion done) {
    auto call = CloudRequestQueue::makeCall(Type::POST, "/v1/sessions",
                                            CloudRequestQueue::jsonText({{"name", name}, {"password", password}}),
                                            false, target, std::move(done));
    accountCall(call);
}

void UserService::FacebookSignIn(const std::string& accessToken, const std::string& name, const std::string& email,
                                 tvo::Ref* target, Completion done) {
    // No password is involved: the provider's access token is the proof of identity, and name and
    // email go along as details for the account.
    auto call = CloudRequestQueue::makeCall(Type::POST, "/v1/sessions/facebook",
                                            CloudRequestQueue::jsonText(
                                                {{"token", accessToken}, {"name", name}, {"email", email}}),
                                            false, target, std::move(done));
    accountCall(call);
}

void UserService::GetUser(const std::string& name, tvo::Ref* target, Completion done) {
    CloudRequestQueue::getInstance()->submit(CloudRequestQueue::makeCall(
        Type::GET, "/v1/users/" + CloudRequestQueue::encode(name), "", true, target, std::move(done)));
}

void UserService::GetAllUsers(tvo::Ref* target, Completion done) {
    CloudRequestQueue::getInstance()->submit(
        CloudRequestQueue::makeCall(Type::GET, "/v1/users", "", true, target, std::move(done)));
}

void UserService::SignOut(tvo::Ref* target, Completion done) {
    // The path names no session and the body is empty, so the token must still be stored when this
    // is submitted; it is cleared only in `before`.
    auto call = CloudRequestQueue::makeCall(Type::DELETE, "/v1/sessions", "", true, target, std::move(done));
    // Whatever the service answers, this device is signed out; an unreachable service leaves the
    // token to expire there.
    call->before = [](CloudResponse&, const CloudAnswerExtras&) { CloudSession::clear(); };
    CloudRequestQueue::getInstance()->submit(call);
}

}  // namespace tvo::cloud
