#pragma once

// The string table keys the game reads as it starts and on its main menu. A
// table without them shows raw keys on the first screen, so the start-up
// check asks for every one.

// The car abilities and the messages CGame copies at initialisation.
inline constexpr const char* kAbilityKeys[6] = {"Engine", "Brake",   "Tire",
                                                "Fuel",   "Comfort", "Durability"};
inline constexpr const char* kMessageKeys[9] = {"Rating",
                                                "OnlineMatch",
                                                "VsFriend",
                                                "Channel",
                                                "ParkAtTheYellowZone",
                                                "ChangeGearToP",
                                                "RequestingForRematch",
                                                "OpponentWantsRematch",
                                                "OpponentHasLeftTheGame"};
// The labels of the main menu's profile pages (CGame::FillProfileTexts).
inline constexpr const char* kProfilePageKeys[10] = {
    "DriverLevel",    "MissionClear", "Win",         "Lose",     "Accidents",
    "TravelDistance", "DriftLength",  "PerfectTurn", "MaxSpeed", "AvgSpeed"};
