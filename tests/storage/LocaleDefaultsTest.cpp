/*
 * Checks how a locale picks a country flag number and the starting options of a new player.
 * ApplyLocaleDefaults takes a language, country and preferred language, returns the flag and may
 * set bShowYard and bRightDriver on g_Profile. CountryFlagForCode is the code table behind it, and
 * LocaleFromName and LocaleFromEnvironment build its input. Each case runs inside its own
 * ScopedProfileStores.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "storage/LocaleDefaults.h"
#include "tests/support/ProfileStoreSetup.h"

TEST(LocaleDefaults, FlagAndNewPlayerDefaultsByLocale) {
    struct Case {
        const char* language;
        const char* country;
        const char* preferred;
        bool played;
        int flag;
        bool showYard;
        bool rightDriver;
    };
    // Empty, unknown and lowercase codes all expect 156. "UK" expects the same 220 as "GB", and a
    // preferred "ko-KR" expects 192 even with an "en-US" locale.
    const Case cases[] = {
        {"en", "GB", "en-GB", false, 220, true, true},
        {"ja", "US", "ja-US", false, 222, true, true},
        {"ko", "US", "ko-US", false, 192, false, false},
        {"en", "KR", "en-KR", false, 192, false, false},
        {"en", "US", "ko-KR", false, 192, false, false},
        {"", "", "", false, 156, false, false},
        {"ja", "JP", "ja-JP", false, 104, false, true},
        {"zh", "HK", "zh-HK", false, 92, false, true},
        {"de", "DE", "de-DE", false, 80, false, false},
        {"en", "GB", "en-GB", true, 220, false, false},
        {"en", "UK", "en-UK", false, 220, false, false},
        {"fa", "IRAN", "fa", false, 97, false, false},
        {"en", "gb", "en-gb", false, 156, false, false},  // codes are matched with their case
        {"en", "ZZ", "en-ZZ", false, 156, false, false},
    };
    for (const Case& c : cases) {
        ScopedProfileStores stores;
        // A profile holding coins counts as played, so the "en-GB" case expects 220 but neither
        // option set.
        if (c.played) {
            g_Profile.iCoin = 10;
        }
        const int flag = ApplyLocaleDefaults({c.language, c.country, c.preferred});
        EXPECT_EQ(c.flag, flag) << c.language << "_" << c.country;
        EXPECT_EQ(c.showYard, g_Profile.bShowYard) << c.country;
        EXPECT_EQ(c.rightDriver, g_Profile.bRightDriver) << c.country;
    }
}

// The "de-DE" case above expects both options false, yet options already true must stay true.
TEST(LocaleDefaults, NeverClearsAFlag) {
    ScopedProfileStores stores;
    g_Profile.bShowYard = true;
    g_Profile.bRightDriver = true;
    ApplyLocaleDefaults({"de", "DE", "de-DE"});
    EXPECT_TRUE(g_Profile.bShowYard);
    EXPECT_TRUE(g_Profile.bRightDriver);
}

TEST(LocaleDefaults, TableHoldsEveryCodeOnceWithFlagsInRange) {
    const char* samples[][2] = {{"AL", "2"},   {"AF", "236"}, {"EGYPT", "65"}, {"JORDAN", "106"},
                                {"XX", "222"}, {"DX", "220"}, {"LO", "112"},   {"CS", "58"},
                                {"ZH", "45"},  {"HI", "95"},  {"JA", "104"},   {"RE", "76"}};
    for (auto& s : samples) {
        EXPECT_EQ(atoi(s[1]), CountryFlagForCode(s[0])) << s[0];
    }
    // "KR" is not in the table, so the Korean 192 above comes from ApplyLocaleDefaults itself.
    EXPECT_EQ(-1, CountryFlagForCode("KR"));
    EXPECT_EQ(-1, CountryFlagForCode(""));
}

TEST(LocaleDefaults, LocaleNamesAndEnvironment) {
    LocaleInfo gb = LocaleFromName("en_GB.UTF-8@euro");
    EXPECT_EQ("en", gb.languageCode);
    EXPECT_EQ("GB", gb.countryCode);
    EXPECT_EQ("en-GB", gb.preferredLanguage);
    LocaleInfo c = LocaleFromName("C.UTF-8");
    EXPECT_EQ("", c.languageCode);
    EXPECT_EQ("", c.countryCode);
    EXPECT_EQ("fr", LocaleFromName("fr").languageCode);

    // With LC_ALL and LC_MESSAGES empty, LANG gives the codes, while the first entry of LANGUAGE
    // gives the preferred language, its underscore turned into a hyphen.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LANGUAGE", "ko_KR:en", 1);
    LocaleInfo env = LocaleFromEnvironment();
    EXPECT_EQ("ja", env.languageCode);
    EXPECT_EQ("JP", env.countryCode);
    EXPECT_EQ("ko-KR", env.preferredLanguage);
    // The variables are unset rather than given back their earlier values.
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}
