#pragma once
// The car whose three pictures are being downloaded and which of them have arrived.

struct CarDownloadState {
    int pendingCar = 0;
    bool frontRightReceived = false;
    bool rearRightReceived = false;
    bool rearLeftReceived = false;
};
