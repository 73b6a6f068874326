/*
 * Reports the player as signed in under the alias and ID given at construction. Every other
 * GameNetworkService request does nothing.
 */
#pragma once
#include <functional>
#include <string>

#include "controller/PlatformServices.h"

// A game network on which the player is always signed in under an alias.
class SignedInNetwork final : public GameNetworkService {
public:
    explicit SignedInNetwork(std::string alias, std::string id = "")
        : m_alias(std::move(alias)), m_id(std::move(id)) {}
    bool isSignedIn() override { return true; }
    void startUserInitiatedSignIn() override {}
    void showLeaderboards() override {}
    void showAchievements() override {}
    // The observer is dropped and never called.
    void SetAuthenticationObserver(std::function<void()>) override {}
    void authenticationChanged() override {}
    std::string alias() override { return m_alias; }
    std::string playerID() override { return m_id; }

private:
    std::string m_alias;
    std::string m_id;
};
