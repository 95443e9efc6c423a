package com.helper.facebook;

// An Android side that lacks most methods, and has one with the wrong signature.
public class FacebookHelper {
    public static final StringBuilder log = new StringBuilder();

    private static void record(String line) { log.append("CALL ").append(line).append('\n'); }

    public static void loginToFacebook() { record("loginToFacebook"); }
    public static void openURL(int notAString) { record("openURL(int)"); }
    public static String getUserName() { throw new IllegalStateException("no session"); }

    public static native void nativeFBLoginCallback(boolean success);
    public static native void nativeFBLogoutCallback(boolean success);
    public static native void nativeFriendListCallback(boolean success, String list);
    public static native void yesNoDialogCallback(boolean yes, int kind);
    public static native void nativePostMessageOnWallCallback();
    public static native void nativePostScoreCallback();
}
