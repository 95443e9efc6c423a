package com.helper.facebook;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the Android side that behaves like a device: a sign-in, a sign-out and a friend
// list are answered a moment later from a thread of its own, through the library's native entry
// points. Every call is recorded.
public class FacebookHelper {
    public static final StringBuilder log = new StringBuilder();
    // A Facebook name of 15 characters; the game account takes its first 10.
    static final String userName = "Jenson Button22";
    static volatile String friends = "Ann;Bo\u00e9;Cy;";
    private static final List<Thread> answering = new ArrayList<>();

    private static void record(String line) {
        synchronized (log) { log.append("CALL ").append(line).append('\n'); }
    }

    private static void answerLater(Runnable answer) {
        Thread t = new Thread(() -> {
            try { Thread.sleep(20); } catch (InterruptedException e) { return; }
            answer.run();
        });
        synchronized (answering) { answering.add(t); }
        t.start();
    }

    // Waits for every answer started so far.
    static void joinAnswers() throws InterruptedException {
        List<Thread> all;
        synchronized (answering) { all = new ArrayList<>(answering); answering.clear(); }
        for (Thread t : all) t.join();
    }

    public static void openActiveSession() { record("openActiveSession"); answerLater(() -> nativeFBLoginCallback(true)); }
    public static void loginToFacebook() { record("loginToFacebook"); answerLater(() -> nativeFBLoginCallback(true)); }
    public static void logoutFromFacebook() { record("logoutFromFacebook"); answerLater(() -> nativeFBLogoutCallback(true)); }
    public static void getFriendList() {
        record("getFriendList");
        final String list = friends;
        answerLater(() -> nativeFriendListCallback(true, list));
    }
    public static String getUserName() { record("getUserName"); return userName; }
    public static String getUserEmailID() { record("getUserEmailID"); return ""; }
    public static String getUserFBID() { record("getUserFBID"); return "7001"; }
    // The token the identity provider (a stand-in the test runs) issued for this user.
    public static String getAccessToken() { record("getAccessToken"); return System.getProperty("facebook.token", ""); }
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
