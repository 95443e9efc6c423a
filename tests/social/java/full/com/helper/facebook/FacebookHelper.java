package com.helper.facebook;

// The Android side's class as the library sees it: every static method records its call.
public class FacebookHelper {
    public static final StringBuilder log = new StringBuilder();

    private static void record(String line) { log.append("CALL ").append(line).append('\n'); }

    public static void openActiveSession() { record("openActiveSession"); }
    public static void loginToFacebook() { record("loginToFacebook"); }
    public static void logoutFromFacebook() { record("logoutFromFacebook"); }
    public static void getFriendList() { record("getFriendList"); }
    public static String getUserName() { record("getUserName"); return "Zo\u00eb \uD83D\uDE97"; }
    public static String getUserEmailID() { record("getUserEmailID"); return "zoe@example.test"; }
    public static String getUserFBID() { record("getUserFBID"); return null; }
    public static String getAccessToken() { record("getAccessToken"); return "EAAT\u00e9token"; }
    public static void inviteFreind() { record("inviteFreind"); }
    public static void postMessageDialog(String text) { record("postMessageDialog " + text); }
    public static void openURL(String url) { record("openURL " + url); }
    public static void challengeContact(String text) { record("challengeContact " + text); }
    public static boolean isConnected() { record("isConnected"); return true; }
    public static void showYesNoDialog(String message, String title, int kind) {
        record("showYesNoDialog " + message + "|" + title + "|" + kind);
    }

    public static native void nativeFBLoginCallback(boolean success);
    public static native void nativeFBLogoutCallback(boolean success);
    public static native void nativeFriendListCallback(boolean success, String list);
    public static native void yesNoDialogCallback(boolean yes, int kind);
    public static native void nativePostMessageOnWallCallback();
    public static native void nativePostScoreCallback();
}
