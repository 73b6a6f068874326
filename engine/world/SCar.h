#pragma once
#include <cstdint>

#include "engine/world/Geometry.h"

// A car a person drives: the player's, or the online opponent's ghost.
struct SCar {
    // Brake lights lit.
    bool bBrake;
    int32_t m_type;
    int32_t m_iTex;
    // Junction nearest the car's centre.
    int32_t g_iCX;
    int32_t g_iCY;
    int32_t iRating;
    int32_t iCountry;
    // Centre of the car.
    float m_cx;
    float m_cy;
    // Turning pivot, m_pitch behind the centre; the physics step moves it.
    float m_x;
    float m_y;
    // Heading in degrees, kept in [0, 360) by the physics step.
    float m_CarAngle;
    float m_pitch;
    float m_WheelAngle;
    float m_WheelFactor;
    float m_eye;
    float m_eyeheight;
    float m_fHalfWidth;
    float fMissionDistance;
    // The opponent's round time, received online.
    float fTravelTime;
    // Wheel spin for drawing: degrees, and degrees per metre.
    float fAngluarDistance;
    float fAngluarVelocity;
    float fWheelHeight;
    float fWheelFront;
    float fWheelBack;
    float fWheelWidthRatio;
    // Collision circles in the car's own frame (y points backward), and placed
    // in the world: 0 bounds the car, 1 its middle, 2 its front, 3 its rear.
    Circle circleOrg[4];
    Circle circleCur[4];
    Circle circleDanger;
    Vector2 a;
    Vector2 v;
    Vector2 vec;
    char cName[256];

    SCar();

    void Reset();
    void Place(int type, float x, float y, float heading);
    // Changes the model only; pose and collision circles stay.
    void SetType(int type);
    void UpdateCircles();
    bool IsOffRoad() const;
};

// Nearest junction index of a coordinate, halves away from zero.
int32_t GridCell(float coordinate);
