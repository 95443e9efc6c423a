// Accounts: create, sign in, look up and sign out. Create and sign in store the session token.
#pragma once

#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class UserService {
public:
    static UserService* getInstance();
    // 200 with one user record; 400 when the name is taken.
    void CreateUser(const std::string& name, const std::string& password, const std::string& email, tvo::Ref* target,
                    Completion done);
    // 200 with one user record; 404 for a wrong name or password.
    void Authenticate(const std::string& name, const std::string& password, tvo::Ref* target, Completion done);
    // 200 with a one-user list; 404 when there is no such user.
    void GetUser(const std::string& name, tvo::Ref* target, Completion done);
    // 200 with user names (a sample of at most 100, never e-mails).
    void GetAllUsers(tvo::Ref* target, Completion done);
    // Revokes the session on the service and forgets it locally.
    void SignOut(tvo::Ref* target, Completion done);
};

}  // namespace tvo::cloud
