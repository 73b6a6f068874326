/*
 * Builds the single world object and handles the choice of mission type. The constructor
 * zero-fills everything, then rebuilds the class-type members and sets the fixed sizes of the
 * barricades, the dividers and the crashed driver. ChangeMission steps through the types with
 * wraparound, and PickNextMission jumps ahead at random.
 */
#include "engine/world/CMap.h"

#include <cstring>

#include "engine/system/Random.h"

CMap::CMap() {
    // The world starts zero-filled, as the rings and counters expect.
    memset(static_cast<void*>(this), 0, sizeof *this);
    // The zero fill leaves class members holding raw zero bytes, so each one is rebuilt from its
    // default constructor here.
    player = SCar();
    opponent = SCar();
    for (Car& car : cars)
        car = Car();
    for (GObject& o : barricades)
        o.bVisible = true;
    for (GObject& o : centersplit)
        o.bVisible = true;
    checkpoint.bVisible = true;
    driver.bVisible = true;
    parking.bVisible = true;
    professor.bVisible = true;
    currDir = Direction();
    nextDir = Direction();
    nexRDir = Direction();

    g_bOnlineMode = false;
    g_iCurAICar = 0;
    for (int i = 0; i < kBarricadeCount; ++i) {
        // Even barricades close roads along y, odd ones roads along x.
        if (i % 2 == 0) {
            barricades[i].rec.Set(0.0f, 0.0f, 9.5f, 2.2f);
        } else {
            barricades[i].rec.Set(0.0f, 0.0f, 2.2f, 9.5f);
        }
    }
    centersplit[0].rec.Set(0.0f, 0.0f, 0.22f, 60.0f);
    centersplit[1].rec.Set(0.0f, 0.0f, 0.22f, 60.0f);
    centersplit[2].rec.Set(0.0f, 0.0f, 60.0f, 0.22f);
    centersplit[3].rec.Set(0.0f, 0.0f, 60.0f, 0.22f);
    driver.rec.Set(0.0f, 0.0f, 0.9f, 0.9f);
    // The eight barricades form two sets of four, based at 0 and 4. PlaceBarricades swaps these
    // two bases every block.
    g_iLastBarricadeIndex = 0;
    g_iNextBarricadeIndex = 4;
}

// Assumes Speed is the lowest type and Lane the highest, so stepping past either end wraps to the
// other.
void CMap::ChangeMission(int step) {
    g_iMissionType += step;
    if (g_iMissionType > MissionType::Lane)
        g_iMissionType = MissionType::Speed;
    if (g_iMissionType < MissionType::Speed)
        g_iMissionType = MissionType::Lane;
}

void CMap::PickNextMission() {
    const uint32_t r = sys::arc4random();
    // Moves 1 to 8 places ahead, wrapping at Count. While Count exceeds 8, the current type never
    // comes up again.
    g_iMissionType = static_cast<int32_t>((static_cast<uint32_t>(g_iMissionType) + 1u + (r & 7u)) %
                                          MissionType::Count);
}
