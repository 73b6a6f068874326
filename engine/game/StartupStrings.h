#pragma once

// The string table keys the game reads as it starts and on its main menu: the
// car abilities and messages CGame copies at initialisation, and the labels of
// the main menu's profile pages. A table without them shows raw keys on the
// first screen, so the start-up check asks for every one.
inline constexpr const char* kStartupStringKeys[] = {
    "Engine",
    "Brake",
    "Tire",
    "Fuel",
    "Comfort",
    "Durability",
    "Rating",
    "OnlineMatch",
    "VsFriend",
    "Channel",
    "ParkAtTheYellowZone",
    "ChangeGearToP",
    "RequestingForRematch",
    "OpponentWantsRematch",
    "OpponentHasLeftTheGame",
    "DriverLevel",
    "MissionClear",
    "Win",
    "Lose",
    "Accidents",
    "TravelDistance",
    "DriftLength",
    "PerfectTurn",
    "MaxSpeed",
    "AvgSpeed",
};
