package com.helper.facebook;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;

// Loads the library, has it call every method of FacebookHelper, then calls the library's
// native callbacks, from this thread and from another one, printing what each side saw. This
// thread plays the game thread: it runs the frame steps.
public class BridgeMain {
    static native String driveCalls();
    static native void stepFrame();
    static native String takeCallbacks();
    static native void dropDelegate();

    public static void main(String[] args) throws Exception {
        PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, "UTF-8");
        System.loadLibrary("torvalo_jvmtest");
        String answers = driveCalls();
        out.print(FacebookHelper.log);
        out.print(answers);

        FacebookHelper.nativeFBLoginCallback(true);
        FacebookHelper.nativeFBLoginCallback(false);
        FacebookHelper.nativeFBLogoutCallback(true);
        FacebookHelper.nativeFriendListCallback(true, "Ann;Bo\u00e9;");
        FacebookHelper.nativeFriendListCallback(true, "Ann;Bo");
        FacebookHelper.nativeFriendListCallback(true, ";");
        FacebookHelper.nativeFriendListCallback(false, null);
        FacebookHelper.yesNoDialogCallback(true, 1);
        FacebookHelper.nativePostMessageOnWallCallback();
        FacebookHelper.nativePostScoreCallback();
        out.print(takeCallbacks());
        stepFrame();
        out.print(takeCallbacks());

        // The Android side answering on a thread of its own.
        Thread device = new Thread(() -> {
            FacebookHelper.nativeFBLoginCallback(true);
            FacebookHelper.nativeFriendListCallback(true, "Cy;");
        });
        device.start();
        device.join();
        out.print(takeCallbacks());
        stepFrame();
        out.print(takeCallbacks());

        dropDelegate();
        FacebookHelper.nativeFBLoginCallback(true);
        stepFrame();
        out.print(takeCallbacks());
        out.println("DONE");
    }
}
