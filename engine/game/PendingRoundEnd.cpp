// Not built yet: driving controller, round end, statistics and achievements.
// Each function here is removed when its real one lands.
#include "engine/game/CGame.h"

void CGame::UpdateDrivingControls(float) {}
void CGame::UpdateDriving(float) {}
void CGame::ValidateSelectedCar() {}
void CGame::CompleteMission() {}
void CGame::FinishOnlineRound(int) {}
int CGame::GetUpgradePrice(int, int) {
    return -1;
}
void CGame::AddRoundStatistics(int) {}
void CGame::ReportAchievement(int) {}
void MissionResult::Reset() {}
void MissionResult::Set(int, int) {}
void Achieve::Set(int, int, int, int, const char*, const char*) {}
AchieveList::AchieveList() {}
void ReportOnlineScores(bool, int) {}
void ReportMissionScore(int, int) {}
