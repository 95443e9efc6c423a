// The adapter to the identity provider that vouches for Facebook sign-ins. The game hands the service
// the access token the Android side got; the service asks the provider's token-inspection call
// (`GET {address}/debug_token?input_token=T&access_token=APPID|SECRET`) whether the token is valid, was
// issued to this app and has not expired, and learns the provider's user id from it.
//
// The provider's address, the app id and the app secret are deployment settings (command line and
// environment), never built in. The address must be https://, except on loopback (a stand-in provider
// in tests). The secret travels only in the inspection request and is never logged.
#pragma once

#include <cstdint>
#include <string>

namespace svc {

struct IdentityProviderConfig {
    std::string address;    // e.g. "https://graph.provider.example"; empty: Facebook sign-in is off
    std::string appId;      // the app's id at the provider
    std::string appSecret;  // the app's secret at the provider
    long timeoutSeconds = 5;
};

class IdentityProvider {
public:
    enum class Verdict {
        Valid,        // the token is valid, this app's and unexpired; `userId` is set
        Invalid,      // refused by the provider, another app's, expired, or an answer without a user
        Unreachable,  // no answer, an error status or an answer that is not the inspection's shape
    };

    explicit IdentityProvider(IdentityProviderConfig config);
    bool configured() const { return !m_config.address.empty(); }
    // Why a configuration cannot be used ("" when it can): the address's scheme, missing credentials.
    static std::string configProblem(const IdentityProviderConfig& config);

    // Asks the provider about `token` (blocks for at most the time-out). `now` is the Unix time the
    // expiry is checked against.
    Verdict inspect(const std::string& token, int64_t now, std::string& userId) const;

    // Reads the body of an inspection answer.
    static Verdict readAnswer(const std::string& body, const std::string& appId, int64_t now, std::string& userId);

private:
    IdentityProviderConfig m_config;
};

}  // namespace svc
