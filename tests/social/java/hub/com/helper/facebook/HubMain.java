package com.helper.facebook;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.util.function.Predicate;

// Runs the game's hub inside this JVM (this thread is the game thread: it steps the frames) and
// works the Facebook flows through the real bridge: sign in on the settings screen, the new-match
// screen's Facebook option and the friends screen it brings, a second list, a tap on a friend,
// sign out. Prints one "STATE" line after each step.
// Arguments: the asset folder, a data folder, the cloud service's address.
public class HubMain {
    static native boolean boot(String assets, String dataDir, String serviceUrl);
    static native void frames(int n);
    static native boolean tap(String nodeName);
    static native boolean tapFriendRow(int row);
    static native void hubAction(String action);
    static native String state();
    static native void shutdown();

    static PrintStream out;

    static String waitFor(String what, Predicate<String> done) throws Exception {
        for (int i = 0; i < 1500; ++i) {
            String s = state();
            if (done.test(s)) return s;
            frames(1);
            Thread.sleep(2);
        }
        out.println("TIMEOUT " + what + ": " + state());
        return state();
    }

    static void show(String step, String s) { out.println("STATE " + step + " " + s); }

    public static void main(String[] args) throws Exception {
        out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, "UTF-8");
        System.loadLibrary("torvalo_jvmtest");
        if (!boot(args[0], args[1], args[2])) {
            out.println("BOOT FAILED");
            return;
        }
        frames(10);
        hubAction("settings");
        frames(40);
        tap("fbSignInButton");
        show("signed-in", waitFor("sign-in", s -> s.contains(" fb=1")));

        hubAction("newGame");
        frames(40);
        hubAction("option2");
        show("friends", waitFor("friends", s -> s.contains("screen=7")));

        // A second list, from the device's own thread.
        Thread device = new Thread(() -> FacebookHelper.nativeFriendListCallback(true, "Dee;Eve;"));
        device.start();
        device.join();
        show("replaced", waitFor("second list", s -> s.contains("rows=[Dee,Eve]")));

        frames(40);  // the screen slides in again
        hubAction("invite");
        tapFriendRow(2);
        show("challenged", waitFor("chooser", s -> s.contains("screen=12")));

        hubAction("settings");
        frames(40);
        tap("fbSignOutButton");
        show("signed-out", waitFor("sign-out", s -> s.contains(" fb=0")));

        FacebookHelper.joinAnswers();
        frames(2);
        shutdown();
        out.print(FacebookHelper.log);
        out.println("DONE");
    }
}
