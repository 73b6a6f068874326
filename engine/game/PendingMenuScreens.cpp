// Not built yet: main menu, garage, store, options, dialogs and tab bar.
// Each function here is removed when its real one lands.
#include "engine/game/CGame.h"

Cargo::Cargo() : iCar(0), fAbility{}, fUpgrade{} {}
ScreenDialog::ScreenDialog()
    : bQuestion(false), str1{}, str2{}, iActionType(-1), iInfo1(-1), iInfo2(-1) {}
void CGame::UpdateMainMenu() {}
void CGame::RenderMainMenu() {}
void CGame::FillProfileTexts() {}
void CGame::UpdateCargo() {}
void CGame::RenderCargo() {}
void CGame::UpdateStore() {}
void CGame::RenderStore() {}
void CGame::UpdateOptions() {}
void CGame::RenderOptions() {}
void CGame::OpenDialog(bool, int, int, int) {}
void CGame::UpdateDialog() {}
void CGame::RenderDialog() {}
void CGame::BuyCar(int) {}
void CGame::RentCar(int) {}
void CGame::UpgradeCar(int, int) {}
void CGame::RenderMenuFrame(int) {}
void CGame::RenderMoneyCounters() {}
void CGame::RenderMoneyCountersUi() {}
