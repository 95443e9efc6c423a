// Accounts: create, sign in, look up and sign out. Create and sign in store the session token. The
// account calls a player waits on give up after a few seconds (kAccountCallSeconds).
#pragma once

#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class UserService {
public:
    static constexpr int kAccountConnectSeconds = 4;
    static constexpr int kAccountCallSeconds = 8;
    static UserService* getInstance();
    // 200 with one user record; 400 when the name is taken.
    void CreateUser(const std::string& name, const std::string& password, const std::string& email, tvo::Ref* target,
                    Completion done);
    // 200 with one user record; 404 for a wrong name or password.
    void Authenticate(const std::string& name, const std::string& password, tvo::Ref* target, Completion done);
    // Signs in with the identity provider's access token of a Facebook user: 200 with one user record
    // (the account bound to that user, made on the first sign-in under `name` or, when taken, a
    // variant of it); 401 when the provider does not vouch for the token.
    void FacebookSignIn(const std::string& accessToken, const std::string& name, const std::string& email,
                        tvo::Ref* target, Completion done);
    // 200 with a one-user list; 404 when there is no such user.
    void GetUser(const std::string& name, tvo::Ref* target, Completion done);
    // 200 with user names (a sample of at most 100, never e-mails).
    void GetAllUsers(tvo::Ref* target, Completion done);
    // Revokes the session on the service and forgets it locally.
    void SignOut(tvo::Ref* target, Completion done);
};

}  // namespace tvo::cloud
