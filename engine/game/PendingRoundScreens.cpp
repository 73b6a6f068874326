// Not built yet: mission select, driving view, pause, results, balloon and
// effects. Each function here is removed when its real one lands.
#include "engine/game/CGame.h"

void CGame::UpdateMissionSelect() {}
void CGame::RenderMissionSelect() {}
void CGame::RenderDrivingView() {}
void CGame::UpdatePause() {}
void CGame::RenderPause() {}
void CGame::RenderSearchHourglass() {}
void CGame::UpdateMissionSuccess() {}
void CGame::RenderMissionSuccess() {}
void CGame::UpdateMissionFailed() {}
void CGame::RenderMissionFailed() {}
void CGame::UpdateOnlineResult() {}
void CGame::RenderOnlineResult() {}
void CGame::UpdateAdBalloon() {}
void CGame::RenderAdBalloon() {}
void MovingCoin::Update(float) {}
void MovingGold::Update(float) {}
void EffectTurn::Update(float) {}
void AdBalloon::Clear() {}
void AdBalloon::Update(float) {}
