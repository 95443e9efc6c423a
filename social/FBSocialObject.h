// Holds the delegate that callbacks from the Android side go to (the last one registered).
#pragma once

class FBHelperDelegate;

class FBSocialObject {
public:
    // The one object, created on first use and never destroyed.
    static FBSocialObject* sharedInstance();

    void setFBHelperDelegate(FBHelperDelegate* delegate) { m_delegate = delegate; }
    FBHelperDelegate* getFBHelperDelegate() const { return m_delegate; }
    // Clears the registration when it is this delegate (a delegate going away calls it).
    void unregister(FBHelperDelegate* delegate) {
        if (m_delegate == delegate) m_delegate = nullptr;
    }

private:
    FBSocialObject() = default;
    FBHelperDelegate* m_delegate = nullptr;
};
