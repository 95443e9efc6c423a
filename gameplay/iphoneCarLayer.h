// The race car of the pit stop: front and rear halves of its side view and the wheel being
// changed. It drives in, rises with the jack, drops, turns to show its left side and drives out;
// its geometry tells the round where the hub is and how high the car is lifted.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

class iphoneInGame;

class iphoneCarLayer : public tvo::Layer {
public:
    // Layer x while parked = kParkOffset - front width; it starts at -kParkOffset - front width.
    static constexpr float kParkOffset = 1570.0f;
    static constexpr float kFullLift = 30.0f;

    [[nodiscard]] static iphoneCarLayer* create();
    [[nodiscard]] bool init() override;
    ~iphoneCarLayer() override;

    void carEntry();
    void playCarEntry();
    void switchCarTire();
    void playCarIdle();

    void carLift(float fraction);
    float getLiftValueOfCar() const;
    float getLiftValueOfTire() const;
    tvo::Vec2 getRightTirePosition() const;
    tvo::Vec2 getFlippedTirePosition() const;

    void dropCar(bool leftSide);
    void dropJack();
    void flipCar();
    void carExit();
    void playCarExit();
    void postResults();
    void stopSFX();

    // The art file names this car uses (front, rear right, rear left).
    const std::string& frontFile() const { return m_frontFile; }
    const std::string& rearRightFile() const { return m_rearRightFile; }
    const std::string& rearLeftFile() const { return m_rearLeftFile; }
    bool isFlipped() const { return m_flipped; }
    bool hasLeft() const { return m_exited; }
    float restHeight() const { return winSize.height / 1.5f; }

    tvo::Sprite* frontSprite = nullptr;
    tvo::Sprite* rearSprite = nullptr;
    tvo::Sprite* tireSprite = nullptr;
    tvo::Size winSize;
    tvo::RefPtr<tvo::Texture2D> leftRearTexture;  // held until the car turns
    tvo::RefPtr<tvo::Texture2D> stoppedTireTexture;

private:
    iphoneInGame* pitStop() const;
    float tireRestY() const;
    float tireOffset() const { return m_smallOffset ? 4.0f : 0.0f; }

    std::string m_frontFile, m_rearRightFile, m_rearLeftFile;
    bool m_tutorialArt = false;
    bool m_smallOffset = false;
    bool m_flipped = false;
    bool m_exited = false;
};
