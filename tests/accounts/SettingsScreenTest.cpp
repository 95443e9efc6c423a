// The settings screen's buttons in each state of the account form: as built from the stored
// account, with the form opened for a creation or a sign-in, and after leaving the screen.

#include "AccountsFixture.h"

namespace {

// Checks which account buttons the settings screen offers and where they sit. The parameterised
// test writes a stored account, enters the hub, opens the settings and compares buttons, name text
// and image with its BuiltCase. The form tests start with the settings already open, tap a button
// to open the form, then leave and reopen the screen to see the signed-out layout return. Both
// read the hub through HubView and the fixture's name lookups.
struct BuiltCase {
    const char* label;
    bool userLogin, fbLogin;
    std::string userName;
    std::vector<std::string> shown, hidden;
    std::string nameText;
    bool imageShown;
};

// Lets GoogleTest print a failing parameter as its label. It has to stay in the namespace of
// BuiltCase, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const BuiltCase& c) { return os << c.label; }

}  // namespace

class SettingsBuiltTest : public AccountsFixture, public ::testing::WithParamInterface<BuiltCase> {};

TEST_P(SettingsBuiltTest, ShowsTheButtonsOfTheStoredAccount) {
    const BuiltCase& c = GetParam();
    settings()->setBoolForKey(SettingsKeys::kSavUserLogin, c.userLogin);
    settings()->setBoolForKey(SettingsKeys::kSavFbLogin, c.fbLogin);
    // An empty name leaves the key unwritten, so the signed-out case runs without a stored name
    // instead of with an empty one.
    if (!c.userName.empty()) settings()->setStringForKey(SettingsKeys::kUserName, c.userName);
    useService("http://127.0.0.1:1");  // a signed-in hub loads its matches: nothing answers
    enterHub();
    openSettings();
    for (const std::string& name : c.shown) EXPECT_TRUE(offered(name)) << name;
    // Visibility and enabling are checked separately, so a button that is merely invisible but
    // still enabled fails.
    for (const std::string& name : c.hidden) {
        EXPECT_FALSE(item(name)->isVisible()) << name;
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    EXPECT_EQ(HubView(*hub()).signedInName()->getString(), c.nameText);
    EXPECT_EQ(HubView(*hub()).signedInAsImage()->isVisible(), c.imageShown);
}

// The two login flags are independent: a Facebook login alone still offers account creation and
// sign-in. A shown name carries two trailing spaces, while the signed-out text is a single space.
// Labels become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(States, SettingsBuiltTest,
                         ::testing::Values(BuiltCase{"SignedOut",
                                                     false,
                                                     false,
                                                     "",
                                                     {"createAccountButton", "signInButton", "fbSignInButton"},
                                                     {"signOutButton", "fbSignOutButton"},
                                                     " ",
                                                     false},
                                           BuiltCase{"SignedIn",
                                                     true,
                                                     false,
                                                     "Speedy Jo",
                                                     {"signOutButton", "fbSignInButton"},
                                                     {"createAccountButton", "signInButton", "fbSignOutButton"},
                                                     "Speedy Jo  ",
                                                     true},
                                           BuiltCase{"SignedInThroughFacebook",
                                                     false,
                                                     true,
                                                     "FbRacer",
                                                     {"createAccountButton", "signInButton", "fbSignOutButton"},
                                                     {"signOutButton", "fbSignInButton"},
                                                     "FbRacer  ",
                                                     true}),
                         [](const auto& info) { return std::string(info.param.label); });

class SettingsFormTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        enterHub();
        openSettings();
        // Both sizes are measured from the live hub, so the expected positions follow the window
        // and the button image.
        h = HubView(*hub()).winSize().height;
        signInHeight = HubView(*hub()).signInButton()->getContentSize().height;
    }
    float y(const std::string& name) { return item(name)->getPositionY(); }
    // With h = 320 and signInHeight = 40, createAccountButton belongs at 160 and signInButton at
    // 160 - 88 = 72. The form's nodes must be gone, not just hidden.
    void expectSignedOutPlaces() {
        EXPECT_FALSE(HubView(*hub()).accountFormOpen());
        EXPECT_EQ(node("userNameBox"), nullptr);
        EXPECT_EQ(node("passwordBox"), nullptr);
        EXPECT_EQ(node("accountFormButton"), nullptr);
        EXPECT_EQ(HubView(*hub()).userNameCaption(), nullptr);
        EXPECT_TRUE(offered("createAccountButton"));
        EXPECT_TRUE(offered("signInButton"));
        EXPECT_FLOAT_EQ(y("createAccountButton"), h / 2);
        EXPECT_FLOAT_EQ(y("signInButton"), h / 2 - 2.2f * signInHeight);
    }
    // The ASSERTs stop this helper before a null box is dereferenced, but they return only from
    // here; the calling test carries on.
    void expectFormOpen() {
        EXPECT_TRUE(HubView(*hub()).accountFormOpen());
        EXPECT_FALSE(hub()->isTouchEnabled());
        ASSERT_NE(node("userNameBox"), nullptr);
        ASSERT_NE(node("passwordBox"), nullptr);
        EXPECT_TRUE(HubView(*hub()).passwordBox()->isPassword());
        EXPECT_FALSE(HubView(*hub()).userNameBox()->isPassword());
        // The form belongs to the hub, so it stays where it is while screens slide.
        EXPECT_EQ(HubView(*hub()).userNameBox()->getParent(), hub());
        EXPECT_FLOAT_EQ(HubView(*hub()).passwordBox()->getPositionY(),
                        HubView(*hub()).userNameBox()->getPositionY() - 42);
        EXPECT_NE(node("accountFormButton"), nullptr);
    }
    float h = 0, signInHeight = 0;
};

TEST_F(SettingsFormTest, CreationFormPutsCreateAccountBelowSignInsPlace) {
    expectSignedOutPlaces();
    tap("createAccountButton");
    expectFormOpen();
    EXPECT_FALSE(item("signInButton")->isVisible());
    // Either form puts its remaining button 30 below the normal sign-in place: 72 - 30 = 42 in the
    // example above, so creation moves from 160 to 42.
    EXPECT_FLOAT_EQ(y("createAccountButton"), h / 2 - 2.2f * signInHeight - 30);
    EXPECT_TRUE(offered("createAccountButton"));

    hub()->actionNewGame(nullptr);  // leaving the settings screen closes the form
    settle();
    openSettings();
    expectSignedOutPlaces();
}

TEST_F(SettingsFormTest, SignInFormMovesSignInDown) {
    tap("signInButton");
    expectFormOpen();
    EXPECT_FALSE(item("createAccountButton")->isVisible());
    EXPECT_FLOAT_EQ(y("signInButton"), h / 2 - 2.2f * signInHeight - 30);

    tap("settingsTopBar");  // the top bar is the back button
    settle();
    // Proves the tap really left the settings; otherwise reopening them below would say nothing
    // about closing the form.
    EXPECT_NE(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenSettings);
    openSettings();
    expectSignedOutPlaces();
}
