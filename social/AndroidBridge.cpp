/*
 * Holds the process-wide bridge pointer; while it is null, callers get the recorder.
 */
#include "social/AndroidBridge.h"

#include "social/RecordingAndroidBridge.h"

namespace {
AndroidBridge* g_bridge = nullptr;
}

AndroidBridge& androidBridge() { return g_bridge ? *g_bridge : RecordingAndroidBridge::instance(); }

void installAndroidBridge(AndroidBridge* bridge) { g_bridge = bridge; }
