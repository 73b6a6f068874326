// Not built yet: the game object, frame, modes and controls. Each function
// here is removed when its real one lands.
#include "engine/game/CGame.h"

SpriteButtonList g_SpriteButtons;

CGame::CGame() : glText("Helvetica", 36) {}
CGame::~CGame() {}
void CGame::Init() {}
void CGame::LayoutDrivingControls() {}
int CGame::FindLastAvailableCar() {
    return 0;
}
void CGame::RunFrame() {}
void CGame::UpdateByMode(float) {}
void CGame::RenderByMode(float) {}
void CGame::SetGameMode(int mode) {
    g_iGameMode = mode;
}
void CGame::RequestOnlineRacing() {}
void CGame::StartOnlineRound() {}
void CGame::Setup2D() {}
void CGame::DrawButtons(bool) {}
